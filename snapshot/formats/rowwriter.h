#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imageformats.h"
#include "rowencoder.h"

// Pictures written to their file a few rows at a time, top to bottom, for pictures too large
// to hold whole: only the encoder's own state stays in memory.
namespace stillmark
{
/**
 * A picture written to `path` row by row in the type its extension names, as writeImage
 * writes a whole one: the rows go to a temporary file that finish() renames into place, and
 * options.source is recorded where the type holds it. Destroyed before finish(), or after a
 * failure, it leaves no file and an existing one as it was. Errors are InvalidArgument (the
 * type has no row writer or cannot hold the size; thrown before any file is made) and
 * RuntimeError, both naming the path.
 */
class RowWriter
{
public:
    RowWriter(const std::string &path, int width, int height, const WriteOptions &options = defaultWriteOptions);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    /// The next `count` rows down; more rows than the picture has is an InvalidArgument.
    void write(const uint8_t *rgb, int count);
    /// After the last row: the file takes its name. Fewer rows than the picture has is an
    /// InvalidArgument.
    void finish();

    /// Whether files of this type can be written row by row.
    static bool writesRows(const ImageFormat &format) { return format.rows != nullptr; }
    /// Throws InvalidArgument, without touching any file, when the type cannot hold the size.
    static void checkSize(const ImageFormat &format, int width, int height);

private:
    class FileSink;
    /// Runs a step of the encoder, its errors naming the path.
    template<typename Work> void guarded(const Work &work);

    std::string m_path;
    int m_height;
    int m_written = 0;
    bool m_durable;
    std::unique_ptr<FileSink> m_file;
    // Declared after the file it writes to, so it goes first.
    std::unique_ptr<RowEncoder> m_encoder;
};
}
