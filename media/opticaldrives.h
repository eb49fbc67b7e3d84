#pragma once

#include <string>
#include <vector>

namespace stillmark::media
{

/// An optical drive as the kernel reports it.
struct OpticalDrive
{
    /// Device node, e.g. /dev/sr0.
    std::string device;
    /// Where its disc is mounted; empty when no disc is mounted.
    std::string mountPoint;
    /// File system label of the mounted disc; empty when unknown.
    std::string label;

    /// The mount point when mounted, otherwise the device node: what a disc path starts from.
    std::string root() const { return mountPoint.empty() ? device : mountPoint; }
};

/// The machine's optical drives in the kernel's order (sr0 first); empty when there are none.
std::vector<OpticalDrive> ListOpticalDrives();

/// Where the disc now in the drive of that device node starts: its mount point when mounted
/// (a swapped disc may be mounted elsewhere than the one before), else the node itself.
std::string CurrentDriveRoot(const std::string &device);

} // namespace stillmark::media
