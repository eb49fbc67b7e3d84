/*
 * Writes a picture onto a single PDF or PostScript page with cairo, which streams the document
 * into a ByteBuffer through onWrite. Each writer creates its page surface and sets the type's own
 * metadata, then hands the surface to drawPage, which scales and centres the picture, finishes the
 * document and releases the surface. Cairo keeps errors as a status on its objects, so they are
 * checked once at the end and thrown as RuntimeError.
 */
#include <algorithm>
#include <string>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include "bytebuffer.h"
#include "errors.h"
#include "stillsource.h"
#include "writers.h"

// PDF and PostScript: one A4 page with the picture centred inside the margins.
namespace stillmark::writers
{
namespace
{
// A4 in points of 1/72 inch, rounded to whole points.
constexpr double pageWidth = 595.0;
constexpr double pageHeight = 842.0;

struct PageContext
{
    ByteBuffer *out;
};

// An exception must not pass through cairo's C code, so it becomes a status that cairo keeps on
// the surface.
cairo_status_t onWrite(void *closure, const unsigned char *data, unsigned int length)
{
    try {
        static_cast<PageContext *>(closure)->out->write(data, length);
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// On failure the surface is returned in its error state; using it as a source passes the error to
// the drawing context, where drawPage finds it.
cairo_surface_t *pictureSurface(const RgbImage &image)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface);
    unsigned char *pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        // Cairo defines an RGB24 pixel as a 32-bit value in native byte order, so building it with
        // shifts is right on any machine.
        auto *row = reinterpret_cast<uint32_t *>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const uint8_t *src = image.row(y);
        for (int x = 0; x < image.width; ++x)
            row[x] = 0xFF000000u | static_cast<uint32_t>(src[x * 3]) << 16 | static_cast<uint32_t>(src[x * 3 + 1]) << 8
                | src[x * 3 + 2];
    }
    // Tells cairo that the pixels were changed behind its back; the flush above is the matching
    // step before direct access.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Takes over the page surface and destroys it, also on failure.
void drawPage(cairo_surface_t *page, const RgbImage &image, const WriteOptions &options, std::string_view formatName)
{
    cairo_surface_t *picture = pictureSurface(image);
    // The upper limit of 296.5 points leaves a strip 2 points wide, so the scale stays positive.
    const double margin = std::clamp(options.pageMargin, 0.0, pageWidth / 2 - 1);
    // The tighter direction decides. For 720x576 and a margin of 36, 523 / 720 = 0.726 beats 770 /
    // 576 = 1.337, so the picture is 523 by 418.4 points, placed at 36 and 211.8. Small pictures
    // are enlarged the same way.
    const double scale = std::min((pageWidth - 2 * margin) / image.width, (pageHeight - 2 * margin) / image.height);
    cairo_t *cr = cairo_create(page);
    cairo_translate(cr, (pageWidth - image.width * scale) / 2, (pageHeight - image.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
    // Finishing writes the rest of the document through onWrite, so the caller's PageContext must
    // still exist, and a write error may show only in the page's status read below.
    cairo_surface_finish(page);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(page);
    cairo_surface_destroy(page);
    if (status != CAIRO_STATUS_SUCCESS)
        throw RuntimeError(std::string(formatName) + " writer: " + cairo_status_to_string(status));
}
}

void writePdf(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    // Cairo's image surfaces hold at most 32767 pixels a side.
    requireMaxSide(image, 32767, "PDF");
    PageContext context { &out };
    cairo_surface_t *page = cairo_pdf_surface_create_for_stream(onWrite, &context, pageWidth, pageHeight);
    if (const SourceFields fields = options.source ? sourceFields(*options.source) : SourceFields(); !fields.empty()) {
        // The document information a PDF reader shows: the subject holds every item.
        const std::string headline = sourceHeadline(*options.source);
        cairo_pdf_surface_set_metadata(page, CAIRO_PDF_METADATA_TITLE, headline.c_str());
        cairo_pdf_surface_set_metadata(page, CAIRO_PDF_METADATA_SUBJECT, sourceLine(fields).c_str());
        cairo_pdf_surface_set_metadata(page, CAIRO_PDF_METADATA_KEYWORDS, ("DVD-Video, " + headline).c_str());
        const std::string creator = options.source->program.empty() ? "Stillmark" : options.source->program;
        cairo_pdf_surface_set_metadata(page, CAIRO_PDF_METADATA_CREATOR, creator.c_str());
    } else {
        cairo_pdf_surface_set_metadata(page, CAIRO_PDF_METADATA_CREATOR, "Stillmark");
    }
    drawPage(page, image, options, "PDF");
}

void writePostScript(const RgbImage &image, const WriteOptions &options, ByteBuffer &out)
{
    requireMaxSide(image, 32767, "PostScript");
    PageContext context { &out };
    cairo_surface_t *page = cairo_ps_surface_create_for_stream(onWrite, &context, pageWidth, pageHeight);
    // The level and the header comment must be set before anything is drawn on the page.
    cairo_ps_surface_restrict_to_level(page, CAIRO_PS_LEVEL_2);
    cairo_ps_surface_dsc_comment(page, "%%Title: Snapshot");
    drawPage(page, image, options, "PostScript");
}
}
