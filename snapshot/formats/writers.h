#pragma once

#include "imageformats.h"

// The encoders behind the format table, one source file each.
namespace stillmark::writers
{
void writeJpeg(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeGif(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeTiff(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePcx(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePng(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeBmp(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeTga(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePnm(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeJp2(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeJ2k(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeWmf(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeEmf(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePdf(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePostScript(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeWbmp(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeDcx(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);

/// Throws InvalidArgument naming the format when a side exceeds what its header can hold.
void requireMaxSide(const RgbImage &image, int maxSide, std::string_view formatName);
}
