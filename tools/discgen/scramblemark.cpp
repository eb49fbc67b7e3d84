// stillmark-scramblemark: marks every sound and picture pack of a disc's title VOBs as
// scrambled, as copy protection does, leaving the data itself as it is. Makes the test disc
// on which a player without the decryption library must refuse to show pictures.
//
//   stillmark-scramblemark VOB...

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr size_t SectorSize = 2048;

bool markFile(const char *path)
{
    std::FILE *file = std::fopen(path, "r+b");
    if (!file) {
        std::fprintf(stderr, "stillmark-scramblemark: %s: %s\n", path, std::strerror(errno));
        return false;
    }
    std::vector<unsigned char> sector(SectorSize);
    long offset = 0;
    size_t marked = 0;
    bool ok = true;
    while (std::fread(sector.data(), 1, SectorSize, file) == SectorSize) {
        const size_t first = 14 + (sector[13] & 0x07);
        const bool pack = sector[0] == 0 && sector[1] == 0 && sector[2] == 1 && sector[3] == 0xba;
        const unsigned char stream = first + 7 <= SectorSize ? sector[first + 3] : 0;
        const bool media = (stream >= 0xc0 && stream <= 0xef) || stream == 0xbd;
        if (pack && media && sector[first] == 0 && sector[first + 1] == 0 && sector[first + 2] == 1
            && (sector[first + 6] & 0xc0) == 0x80) {
            sector[first + 6] = static_cast<unsigned char>((sector[first + 6] & ~0x30) | 0x10);
            if (std::fseek(file, offset, SEEK_SET) != 0 || std::fwrite(sector.data(), 1, SectorSize, file) != SectorSize
                || std::fseek(file, offset + long(SectorSize), SEEK_SET) != 0) {
                ok = false;
                break;
            }
            ++marked;
        }
        offset += long(SectorSize);
    }
    ok = std::fclose(file) == 0 && ok;
    if (!ok || marked == 0)
        std::fprintf(stderr, "stillmark-scramblemark: %s: %s\n", path, ok ? "no pack to mark" : "write failed");
    return ok && marked > 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: stillmark-scramblemark VOB...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        ok = markFile(argv[i]) && ok;
    return ok ? 0 : 1;
}
