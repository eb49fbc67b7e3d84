#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What a type's row encoder is given and gives: the encoders of the codec libraries live in
// modules, so this is all they share with the program.
namespace stillmark
{
struct WriteOptions;

/// Where a row encoder's bytes go: in order, or at a place for a type that stores its rows
/// in another order than they come.
class ByteSink
{
public:
    virtual void write(std::span<const uint8_t> bytes) = 0;
    virtual void writeAt(uint64_t offset, std::span<const uint8_t> bytes) = 0;

protected:
    ~ByteSink() = default;
};

/// A still's source as the blocks of a file hold it: EXIF as its TIFF structure (no "Exif"
/// header), XMP as its packet. Either may be empty.
struct SourceBlocks
{
    std::vector<uint8_t> exif;
    std::string xmp;
};

/// One picture's encoder, made with its size; each row is width * 3 bytes of R, G, B.
class RowEncoder
{
public:
    virtual ~RowEncoder() = default;
    /// The next `count` rows down.
    virtual void write(const uint8_t *rgb, int count) = 0;
    /// After the last row: what the type writes after its pixels.
    virtual void finish() = 0;
};

/// Makes a type's encoder and writes its header to `sink`. Throws InvalidArgument, before
/// writing anything, when the type cannot hold a picture of this size; RuntimeError when its
/// library fails, or what the sink throws.
using RowEncoderFunction = std::unique_ptr<RowEncoder> (*)(
    int width, int height, const WriteOptions &options, const SourceBlocks &source, ByteSink &sink);

}
