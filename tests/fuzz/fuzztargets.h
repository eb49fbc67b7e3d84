#pragma once

// Entry points of the fuzz targets. Each takes any bytes and must neither crash, hang nor leak;
// a libFuzzer binary calls one, the corpus replay test calls all of them on their corpora.

#include <cstddef>
#include <cstdint>

// The language file target lives with the translator's tests: fuzzLanguageFile.
#include "fuzz_langfile.h"

/// Demultiplexes the bytes as a run of 2048-byte packs and assembles the subpicture units.
int fuzzProgramStream(const uint8_t *data, size_t size);
/// Reads the bytes as one subpicture unit, then draws it over a frame.
int fuzzSubpicture(const uint8_t *data, size_t size);
/// Checks the bytes as a manager and as a title set navigation file, and as a disc of both.
int fuzzIfoCheck(const uint8_t *data, size_t size);
/// Builds a picture (size and pixels) from the bytes and encodes it in one of the file types.
int fuzzImageWriters(const uint8_t *data, size_t size);
