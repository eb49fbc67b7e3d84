#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discinfo.h"
#include "options.h"

namespace stillmark::snap
{

/// The frame shown at `time` in a title of `framesPerSecond`: the one that started at or before it.
int64_t frameAt(const TimeValue &time, int framesPerSecond);

/// One frame of a run and the time it was asked for (a frame shows from its start until the
/// next one, so the time may lie after the frame's start).
struct PlannedFrame
{
    int64_t frame = 0;
    int64_t milliseconds = 0;
};

/// The frames a run asks for (--time values, --every, --chapters or the cells of a sheet), in
/// time order. False with a message when one lies beyond the title or there are too many.
bool planFrames(
    const Options &options, const media::TitleInfo &title, std::vector<PlannedFrame> &frames, std::string &error);

/// A time as hours, minutes, seconds and milliseconds: "H-MM-SS.mmm" with '-' as `separator`.
std::string positionText(int64_t milliseconds, char separator);

/// What the fields of an output pattern (%t, %c, %p, %n) stand for, for one frame.
struct NameFields
{
    int title = 0;
    int chapter = 0;
    int64_t milliseconds = 0;
    int number = 0;
};

/// The fields of `frames[index]` in a batch of `frames` (numbered from 1 in the given order).
NameFields batchFields(const media::TitleInfo &title, const std::vector<PlannedFrame> &frames, size_t index);

/// Fills in %t, %c, %p, %n, %0Wn and %% of `pattern`. False with a message for any other
/// field.
bool expandPattern(const std::string &pattern, const NameFields &fields, std::string &name, std::string &error);

/// One file name per frame (frames numbered from 1 in the given order). False with a message
/// when the pattern is malformed or gives two frames the same name.
bool nameFrames(const std::string &pattern, const media::TitleInfo &title, const std::vector<PlannedFrame> &frames,
    std::vector<std::string> &names, std::string &error);

} // namespace stillmark::snap
