#pragma once

#include <cstddef>
#include <cstdint>

/// Runs the language file reader, writer, normalisation and the translator on arbitrary bytes.
/// Aborts when the writer's output does not read back the same; must neither crash nor hang.
int fuzzLanguageFile(const uint8_t *data, size_t size);
