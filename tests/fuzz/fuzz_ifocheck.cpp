#include "fuzztargets.h"

#include <vector>

#include "ifocheck.h"
#include "ifotitles.h"

int fuzzIfoCheck(const uint8_t *data, size_t size)
{
    using namespace stillmark::media;
    const std::span<const uint8_t> file(data, size);
    (void)checkManagerIfo(file);
    (void)checkTitleSetIfo(file);
    // The same bytes as every file of a disc: the manager's titles lead into title sets that
    // are the same bytes again.
    const std::vector<uint8_t> bytes(data, data + size);
    const NavigationCheck check
        = checkNavigation([&](int, bool) { return std::optional<std::vector<uint8_t>>(bytes); });
    // The titles are read only from files the check has passed, as the program does.
    if (check.discSound()) {
        for (size_t i = 0; i < check.titles.size(); ++i) {
            TitleInfo title;
            if (check.titleSound(int(i + 1)))
                (void)readTitle(file, check.titles[i], title);
        }
    }
    return 0;
}
