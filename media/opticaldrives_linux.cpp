/*
 * Finds the optical drives from what the kernel and udev publish as text files and links: names
 * first, then a mount point and a label for each name. Nothing is cached, so every call reads the
 * current state, and looking up one drive's root goes through the same full listing.
 */
#include "opticaldrives.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace stillmark::media
{

namespace
{

namespace fs = std::filesystem;

/// /proc/mounts escapes blanks and other special characters as octal (\040).
std::string unescapeMountField(const std::string &field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // The last digit sits at i + 3, so an escape that ends the field still decodes. A
        // backslash without three octal digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal = field.substr(i + 1, 3);
            if (octal.size() == 3
                && std::all_of(octal.begin(), octal.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(octal, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

/// udev escapes special characters in link names as \xHH.
std::string unescapeUdev(const std::string &name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // For "\x20" the two digits start at i + 2 and give a blank. When they are no hex number
        // std::stoi throws, and the backslash is then kept as an ordinary character.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            try {
                out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
                i += 3;
                continue;
            } catch (...) { }
        }
        out += name[i];
    }
    return out;
}

std::vector<std::string> driveNames()
{
    std::vector<std::string> names;
    std::ifstream info("/proc/sys/dev/cdrom/info");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("drive name:", 0) == 0) {
            // The prefix "drive name:" is 11 characters long; the names follow on the same line,
            // separated by white space.
            std::istringstream fields(line.substr(11));
            std::string name;
            while (fields >> name)
                names.push_back(name);
        }
    }
    // The kernel lists drives newest first; sr0 should come first.
    std::reverse(names.begin(), names.end());
    // Falls back to the block devices when the cdrom file is absent or names no drive. Directory
    // order is unspecified, hence the sort.
    if (names.empty()) {
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator("/sys/class/block", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sr", 0) == 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
    }
    return names;
}

std::string mountPointOf(const std::string &device)
{
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    std::error_code ec;
    // Both sides are resolved through symbolic links, so a mount listed under a link to the device
    // still matches.
    const fs::path canonicalDevice = fs::weakly_canonical(device, ec);
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string source, target;
        fields >> source >> target;
        // Sources such as "proc" or "tmpfs" are not paths and would be resolved against the
        // current directory.
        if (source.empty() || source[0] != '/')
            continue;
        std::error_code sourceError;
        if (source == device || fs::weakly_canonical(source, sourceError) == canonicalDevice)
            return unescapeMountField(target);
    }
    return {};
}

std::string labelOf(const std::string &device)
{
    std::error_code ec;
    const fs::path canonicalDevice = fs::weakly_canonical(device, ec);
    for (const auto &entry : fs::directory_iterator("/dev/disk/by-label", ec)) {
        std::error_code linkError;
        // Each entry is a link named after the label, in escaped form, that leads to the device
        // node.
        if (fs::weakly_canonical(entry.path(), linkError) == canonicalDevice)
            return unescapeUdev(entry.path().filename().string());
    }
    return {};
}

} // namespace

std::vector<OpticalDrive> ListOpticalDrives()
{
    std::vector<OpticalDrive> drives;
    try {
        for (const std::string &name : driveNames()) {
            OpticalDrive drive;
            drive.device = "/dev/" + name;
            drive.mountPoint = mountPointOf(drive.device);
            drive.label = labelOf(drive.device);
            drives.push_back(std::move(drive));
        }
    } catch (...) {
        // Drive discovery is a convenience: a strange /proc or /sys gives an empty menu.
    }
    return drives;
}

std::string CurrentDriveRoot(const std::string &device)
{
    for (const OpticalDrive &drive : ListOpticalDrives()) {
        // Compared as text: a link to the node matches nothing here and, like an unlisted device,
        // comes back unchanged.
        if (drive.device == device)
            return drive.root();
    }
    return device;
}

} // namespace stillmark::media
