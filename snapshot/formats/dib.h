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

/// A BITMAPINFOHEADER for 24-bit, uncompressed, bottom-up rows.
void putInfoHeader(const RgbImage &image, ByteBuffer &out);
/// The pixel rows, bottom row first.
void putBits(const RgbImage &image, ByteBuffer &out);
}
