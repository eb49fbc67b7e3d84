#pragma once

#include <chrono>
#include <string>

namespace stillmark::media
{

enum class ProbeOutcome
{
    /// The child went through the disc's navigation and ended normally.
    Sound,
    /// The child died on the disc's navigation data: the libraries would take the program with it.
    Crashed,
    /// No answer (no probe program, or it took longer than allowed): nothing is known.
    Unknown,
};

/**
 * Tries the disc's navigation in a short-lived child process: `program --probe DISC` (the
 * command-line tool, which enters every title the way playing does). libdvdread and
 * libdvdnav can still fall over on crafted data the structural check lets through; in the
 * child that costs the child only. Blocks for at most `timeout`; a child still running then
 * is killed and the outcome is Unknown.
 */
ProbeOutcome probeNavigation(const std::string &program, const std::string &disc, std::chrono::milliseconds timeout);

} // namespace stillmark::media
