#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <gif_lib.h>

#include "bytebuffer.h"
#include "errors.h"
#include "stillsource.h"
#include "writers.h"

namespace stillmark::writers
{
namespace
{
struct Palette
{
    std::vector<GifColorType> colours;
    std::vector<GifByteType> indices; // one per pixel
};

uint32_t packed(const uint8_t *rgb)
{
    return static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
}

// A picture with few colours (a menu, a title card) keeps them all exactly.
bool exactPalette(const RgbImage &image, Palette &palette)
{
    std::unordered_map<uint32_t, GifByteType> seen;
    const std::size_t pixels = image.rgb.size() / 3;
    palette.indices.resize(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t *rgb = image.rgb.data() + i * 3;
        auto [it, inserted] = seen.try_emplace(packed(rgb), static_cast<GifByteType>(seen.size()));
        if (inserted) {
            if (seen.size() > 256)
                return false;
            palette.colours.push_back(GifColorType { rgb[0], rgb[1], rgb[2] });
        }
        palette.indices[i] = it->second;
    }
    return true;
}

int cellOf(const uint8_t *rgb)
{
    return (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3;
}

// Colours of the picture gathered in cells of 5 bits per channel: the pixel count and
// the sum of each channel, so a cell stands for its pixels' mean colour.
struct Cell
{
    uint32_t count = 0;
    uint64_t sum[3] = {};
};

int nearest(const double rgb[3], const std::vector<GifColorType> &colours)
{
    int best = 0;
    double bestDistance = 1e30;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const double dr = rgb[0] - colours[i].Red;
        const double dg = rgb[1] - colours[i].Green;
        const double db = rgb[2] - colours[i].Blue;
        const double distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// giflib's median cut gives the starting palette; a few rounds of k-means over the
// cells then move each entry to the mean of the colours it stands for, which median
// cut alone leaves at box centres (about 5 dB more PSNR on a frame-like picture).
void quantisedPalette(const RgbImage &image, Palette &palette)
{
    const std::size_t pixels = image.rgb.size() / 3;
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        red[i] = image.rgb[i * 3];
        green[i] = image.rgb[i * 3 + 1];
        blue[i] = image.rgb[i * 3 + 2];
    }
    int size = 256;
    palette.colours.assign(256, GifColorType {});
    palette.indices.resize(pixels);
    {
        // giflib's quantiser sorts through a file-level static, so two saves at once
        // would corrupt each other's palettes.
        static std::mutex quantiserMutex;
        const std::lock_guard lock(quantiserMutex);
        if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), &size,
                red.data(), green.data(), blue.data(), palette.indices.data(), palette.colours.data())
            == GIF_ERROR)
            throw RuntimeError("GIF encoder: the colours could not be reduced to 256.");
    }
    palette.colours.resize(static_cast<std::size_t>(size));

    std::vector<Cell> cells(1 << 15);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t *rgb = image.rgb.data() + i * 3;
        Cell &cell = cells[static_cast<std::size_t>(cellOf(rgb))];
        ++cell.count;
        for (int c = 0; c < 3; ++c)
            cell.sum[c] += rgb[c];
    }
    std::vector<int> used;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].count != 0)
            used.push_back(static_cast<int>(i));
    }

    std::vector<int> cellIndex(cells.size(), 0);
    for (int round = 0; round <= 4; ++round) {
        std::vector<Cell> clusters(palette.colours.size());
        for (int i : used) {
            const Cell &cell = cells[static_cast<std::size_t>(i)];
            const double mean[3] = { static_cast<double>(cell.sum[0]) / cell.count,
                static_cast<double>(cell.sum[1]) / cell.count, static_cast<double>(cell.sum[2]) / cell.count };
            const int index = nearest(mean, palette.colours);
            cellIndex[static_cast<std::size_t>(i)] = index;
            Cell &cluster = clusters[static_cast<std::size_t>(index)];
            cluster.count += cell.count;
            for (int c = 0; c < 3; ++c)
                cluster.sum[c] += cell.sum[c];
        }
        if (round == 4)
            break; // the last round only assigns
        for (std::size_t k = 0; k < clusters.size(); ++k) {
            const Cell &cluster = clusters[k];
            if (cluster.count == 0)
                continue;
            auto mean
                = [&](int c) { return static_cast<GifByteType>((cluster.sum[c] + cluster.count / 2) / cluster.count); };
            palette.colours[k] = GifColorType { mean(0), mean(1), mean(2) };
        }
    }
    for (std::size_t i = 0; i < pixels; ++i)
        palette.indices[i]
            = static_cast<GifByteType>(cellIndex[static_cast<std::size_t>(cellOf(image.rgb.data() + i * 3))]);
}

int onWrite(GifFileType *gif, const GifByteType *data, int size)
{
    try {
        static_cast<ByteBuffer *>(gif->UserData)->write(data, static_cast<std::size_t>(size));
    } catch (...) {
        return 0;
    }
    return size;
}

[[noreturn]] void fail(int error)
{
    const char *text = GifErrorString(error);
    throw RuntimeError(std::string("GIF encoder: ") + (text != nullptr ? text : "unknown error"));
}
}

void writeGif(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    requireMaxSide(image, 65535, "GIF");
    Palette palette;
    if (!exactPalette(image, palette)) {
        palette = {};
        quantisedPalette(image, palette);
    }

    // The colour table holds a power of two entries, at least two.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.colours.size()))
        ++bits;
    palette.colours.resize(static_cast<std::size_t>(1) << bits, GifColorType { 0, 0, 0 });

    // The source as a comment extension, one item a line, before the picture.
    std::string comment = options.source ? sourceLines(sourceFields(*options.source)) : std::string();
    if (!comment.empty())
        comment.pop_back();

    int error = 0;
    GifFileType *gif = EGifOpen(&out, onWrite, &error);
    if (gif == nullptr)
        fail(error);
    ColorMapObject *map = GifMakeMapObject(1 << bits, palette.colours.data());
    bool ok = map != nullptr;
    if (ok) {
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK
            && (comment.empty() || EGifPutComment(gif, comment.c_str()) == GIF_OK)
            && EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < image.height; ++y)
            ok = EGifPutLine(gif, palette.indices.data() + static_cast<std::size_t>(y) * image.width, image.width)
                == GIF_OK;
        GifFreeMapObject(map);
    }
    if (!ok)
        error = gif->Error != 0 ? gif->Error : E_GIF_ERR_NOT_ENOUGH_MEM;
    int closeError = 0;
    if (EGifCloseFile(gif, &closeError) == GIF_ERROR && error == 0)
        error = closeError;
    if (error != 0)
        fail(error);
}
}
