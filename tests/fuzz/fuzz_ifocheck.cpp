#include "fuzztargets.h"

#include <vector>

#include "ifocheck.h"

int fuzzIfoCheck(const uint8_t *data, size_t size)
{
    using namespace stillmark::media;
    const std::span<const uint8_t> file(data, size);
    (void)checkManagerIfo(file);
    (void)checkTitleSetIfo(file);
    // The same bytes as every file of a disc: the manager's titles lead into title sets that
    // are the same bytes again.
    const std::vector<uint8_t> bytes(data, data + size);
    (void)checkNavigation([&](int, bool) { return std::optional<std::vector<uint8_t>>(bytes); });
    return 0;
}
