#pragma once

#include <cstddef>

#include "bytebuffer.h"
#include "rgbimage.h"

// The device-independent bitmap layout shared by BMP and both metafile types.
namespace stillmark::dib
{
inline constexpr std::size_t infoHeaderSize = 40;
/// 72 dots per inch, in pixels per metre.
inline constexpr int pixelsPerMetre = 2835;

/// Bytes of one stored row: B, G, R per pixel, padded to four bytes.
std::size_t rowBytes(int width);
std::size_t bitsSize(const RgbImage &image);
std::size_t bitsSize(int width, int height);

/// A BITMAPINFOHEADER for 24-bit, uncompressed, bottom-up rows.
void putInfoHeader(const RgbImage &image, ByteBuffer &out);
void putInfoHeader(int width, int height, ByteBuffer &out);
/// One row as stored: `width` pixels from R, G, B to B, G, R; the padding is left as it is.
void storeRow(const uint8_t *rgb, int width, uint8_t *stored);
/// The pixel rows, bottom row first.
void putBits(const RgbImage &image, ByteBuffer &out);
}
