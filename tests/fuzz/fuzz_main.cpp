// The libFuzzer entry of one target; STILLMARK_FUZZ_ENTRY names its function.

#include "fuzztargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return STILLMARK_FUZZ_ENTRY(data, size);
}
