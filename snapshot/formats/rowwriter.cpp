/*
 * Writes a picture to a temporary file a few rows at a time, through the encoder that the path's
 * extension selects. The constructor refuses a wrong type or size by a dry run, then makes the
 * file and the encoder; write() counts the rows it passes on, and finish() ends the encoder and
 * commits the file. Encoder steps run inside guarded(), which puts the path into their errors
 * unless the file sink has marked the failure as its own.
 */
#include "rowwriter.h"

#include <cstring>

#include "atomicfile.h"
#include "errors.h"
#include "sourcefields.h"

namespace stillmark
{
namespace
{
/// Takes what an encoder writes to size it up, and keeps none of it.
class NullSink : public ByteSink
{
public:
    void write(std::span<const uint8_t>) override { }
    void writeAt(uint64_t, std::span<const uint8_t>) override { }
};

const ImageFormat &rowFormatFor(const std::string &path)
{
    const ImageFormat &format = formatForPath(path);
    if (!RowWriter::writesRows(format))
        throw InvalidArgument(
            "Cannot save \"" + path + "\": a " + std::string(format.name) + " file is only written whole.");
    return format;
}
}

/// The temporary file, remembering whether a failure was its own: its messages already name
/// the path.
class RowWriter::FileSink final : public ByteSink
{
public:
    explicit FileSink(const std::string &path)
        : m_file(path)
    { }
    void write(std::span<const uint8_t> bytes) override
    {
        guard([&] { m_file.append(bytes); });
    }
    void writeAt(uint64_t offset, std::span<const uint8_t> bytes) override
    {
        guard([&] { m_file.writeAt(offset, bytes); });
    }
    void commit(bool durable)
    {
        guard([&] { m_file.commit(durable); });
    }
    bool failed() const { return m_failed; }

private:
    // Notes the failure and passes it on unchanged; RowWriter::guarded() asks failed() to learn
    // whose error it has caught. The mark is never cleared.
    template<typename Work> void guard(const Work &work)
    {
        try {
            work();
        } catch (...) {
            m_failed = true;
            throw;
        }
    }

    AtomicFile m_file;
    bool m_failed = false;
};

RowWriter::RowWriter(const std::string &path, int width, int height, const WriteOptions &options)
    : m_path(path)
    , m_height(height)
    , m_durable(options.durable)
{
    // The type and size checks come before m_file is made, so a refusal leaves nothing on disk.
    const ImageFormat &format = rowFormatFor(path);
    if (width <= 0 || height <= 0)
        throw InvalidArgument("Cannot save \"" + path + "\": Cannot save an empty picture (" + std::to_string(width)
            + " x " + std::to_string(height) + " pixels).");
    guarded([&] { checkSize(format, width, height); });
    const SourceBlocks source = options.source && format.sourceCarrier == SourceCarrier::ExifAndXmp
        ? sourceBlocks(*options.source)
        : SourceBlocks {};
    // The file has to exist before the encoder, which writes its header to the sink while it is
    // being made.
    m_file = std::make_unique<FileSink>(path);
    guarded([&] { m_encoder = format.rows(width, height, options, source, *m_file); });
}

// Defined here because destroying the unique_ptr needs FileSink as a complete type, which the
// header only declares.
RowWriter::~RowWriter() = default;

void RowWriter::checkSize(const ImageFormat &format, int width, int height)
{
    // The encoder made for the trial is dropped at once; its header bytes go to the null sink.
    NullSink nothing;
    try {
        format.rows(width, height, defaultWriteOptions, {}, nothing);
    } catch (const RuntimeError &) {
        // Only the size is in question here; any other trouble shows when the picture is written.
    }
}

void RowWriter::write(const uint8_t *rgb, int count)
{
    // Subtracting keeps the test clear of the overflow that m_written + count could reach. With
    // 570 of 576 rows written, 6 more pass and 7 are refused.
    if (count > m_height - m_written)
        throw InvalidArgument("Cannot save \"" + m_path + "\": more rows than the picture's " + std::to_string(m_height)
            + " were given.");
    guarded([&] { m_encoder->write(rgb, count); });
    m_written += count;
}

void RowWriter::finish()
{
    if (m_written != m_height)
        throw InvalidArgument("Cannot save \"" + m_path + "\": " + std::to_string(m_written) + " of its "
            + std::to_string(m_height) + " rows were given.");
    guarded([&] { m_encoder->finish(); });
    // The encoder goes before the commit, so it cannot write to the sink once the file has its
    // name.
    m_encoder.reset();
    // Not run inside guarded(), as the file's own messages already name the path.
    m_file->commit(m_durable);
}

template<typename Work> void RowWriter::guarded(const Work &work)
{
    try {
        work();
    } catch (const InvalidArgument &error) {
        throw InvalidArgument("Cannot save \"" + m_path + "\": " + error.message());
    } catch (const RuntimeError &error) {
        // The file's own failures name the path already.
        if (m_file && m_file->failed())
            throw;
        throw RuntimeError("Cannot save \"" + m_path + "\": " + error.message());
    }
}
}
