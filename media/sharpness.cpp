#include "sharpness.h"

#include <cstddef>
#include <vector>

namespace stillmark::media
{

double fieldSharpness(const uint8_t *pixels, int width, int height, int stride)
{
    const int rows = (height + 1) / 2;
    if (!pixels || width < 3 || rows < 3 || stride < width * 4)
        return 0.0;
    // Luma of the even lines (BT.601 weights, in fixed point), as one half-height picture.
    std::vector<int> luma(std::size_t(width) * rows);
    for (int y = 0; y < rows; ++y) {
        const uint8_t *src = pixels + std::size_t(2 * y) * stride;
        int *dst = &luma[std::size_t(y) * width];
        for (int x = 0; x < width; ++x, src += 4)
            dst[x] = (29 * src[0] + 150 * src[1] + 77 * src[2] + 128) >> 8;
    }
    // The 4-neighbour Laplacian inside the border; sums in 64 bits hold any picture size.
    int64_t sum = 0;
    int64_t sumSquares = 0;
    for (int y = 1; y < rows - 1; ++y) {
        const int *up = &luma[std::size_t(y - 1) * width];
        const int *row = &luma[std::size_t(y) * width];
        const int *down = &luma[std::size_t(y + 1) * width];
        for (int x = 1; x < width - 1; ++x) {
            const int64_t laplacian = up[x] + down[x] + row[x - 1] + row[x + 1] - 4 * row[x];
            sum += laplacian;
            sumSquares += laplacian * laplacian;
        }
    }
    const double count = double(width - 2) * double(rows - 2);
    const double mean = double(sum) / count;
    return double(sumSquares) / count - mean * mean;
}

} // namespace stillmark::media
