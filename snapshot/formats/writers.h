/*
 * Declares the functions that turn an RGB picture into the bytes of one file type. The
 * whole-picture writers share one signature: picture and options in, file bytes into a ByteBuffer.
 * The row encoders are created with the picture's size, the source blocks and a ByteSink instead,
 * and belong to the caller. Writers held in modules are handed out as untyped addresses, so a
 * signature changed here must also change where the address is cast back; the compiler cannot
 * notice a mismatch there.
 */
#pragma once

#include <memory>

#include "imageformats.h"
#include "rowencoder.h"

// The encoders behind the format table, one source file each.
namespace stillmark::writers
{
void writeJpeg(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeGif(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
// Throws RuntimeError when encoding fails; the buffer may then hold part of a file.
void writeTiff(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePcx(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePng(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeBmp(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
// Ignores the options, so no source is recorded; a side above 65535 throws before a byte is
// written.
void writeTga(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePnm(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeJp2(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeJ2k(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
// Ignores the options as writeTga does, and refuses a side above 32767.
void writeWmf(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeEmf(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePdf(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writePostScript(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
// Dithers the colours down to black and white and ignores the options.
void writeWbmp(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);
void writeDcx(const RgbImage &image, const WriteOptions &options, ByteBuffer &out);

// The row encoders of the types written row by row (see rowencoder.h).
std::unique_ptr<RowEncoder> pnmRows(
    int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink);
std::unique_ptr<RowEncoder> bmpRows(
    int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink);
std::unique_ptr<RowEncoder> pngRows(
    int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink);
std::unique_ptr<RowEncoder> jpegRows(
    int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink);

/// Throws InvalidArgument naming the format when a side exceeds what its header can hold.
void requireMaxSide(const RgbImage &image, int maxSide, std::string_view formatName);
}
