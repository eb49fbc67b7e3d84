/*
 * Hands each input from libFuzzer to the language file target.
 */
#include "fuzz_langfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzLanguageFile(data, size);
}
