/*
 * Draws an atlas page as a PNG for viewing, using cairo. The layers go on in order, each over the
 * last: background, checkerboard, the page itself, then a frame and name label for each region,
 * and finally the caption. Everything taken from the page is shifted down by the height of the
 * caption strip, so a new drawing step that uses region coordinates must add the same offset.
 */
#include "ContactSheet.h"

#include <cairo.h>

#include <stdexcept>

namespace atlas {

void ContactSheet::write(const Image& page, const AtlasDescriptor& descriptor, const std::string& title,
                         const std::string& path) {
    constexpr int CAPTION = 40;
    const int w = page.width(), h = page.height() + CAPTION;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.17, 0.16, 0.30);
    cairo_paint(cr);
    for (int y = 0; y < page.height(); y += 16)
        for (int x = 0; x < w; x += 16) {
            const bool light = ((x / 16) + (y / 16)) % 2 == 0;
            cairo_set_source_rgb(cr, light ? 0.80 : 0.66, light ? 0.80 : 0.66, light ? 0.84 : 0.70);
            cairo_rectangle(cr, x, CAPTION + y, 16, 16);
            cairo_fill(cr);
        }
    // The page, premultiplied for cairo.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.width(), page.height());
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards;
    // otherwise it may draw from stale contents.
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < page.height(); ++y) {
        // Rows are found through the stride, which cairo chooses and which may be larger than four
        // bytes a pixel.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < page.width(); ++x) {
            const uint8_t* p = page.pixel(x, y);
            const unsigned a = p[3];
            // Cairo's ARGB32 is a native 32-bit value with alpha on top and colours already
            // multiplied by it. Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127)
            // / 255 = 100.
            row[x] = (a << 24) | (((p[0] * a + 127) / 255) << 16) | (((p[1] * a + 127) / 255) << 8) |
                     ((p[2] * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(img);
    cairo_set_source_surface(cr, img, 0, CAPTION);
    cairo_paint(cr);
    // The drawing context still holds its own reference to the image as its source, so this only
    // gives up ours.
    cairo_surface_destroy(img);

    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_line_width(cr, 1.0);
    for (const SubTexture& s : descriptor.regions) {
        cairo_set_source_rgba(cr, 1.0, 0.2, 0.5, 0.9);
        // A one-pixel line is centred on its path, so the half-pixel inset keeps it sharp and
        // inside the region: for x = 10 and width 20 it runs from 10.5 to 29.5 and covers columns
        // 10 to 29.
        cairo_rectangle(cr, s.x + 0.5, CAPTION + s.y + 0.5, s.width - 1, s.height - 1);
        cairo_stroke(cr);
        cairo_set_font_size(cr, 11);
        cairo_text_extents_t ext;
        // The font size has to be set before measuring. The box is 4 wider than the text, which
        // starts 2 inside it, leaving 2 on each side.
        cairo_text_extents(cr, s.name.c_str(), &ext);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.7);
        cairo_rectangle(cr, s.x + 1, CAPTION + s.y + 1, ext.x_advance + 4, 14);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_move_to(cr, s.x + 3, CAPTION + s.y + 12);
        cairo_show_text(cr, s.name.c_str());
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_font_size(cr, 20);
    const std::string caption = title + "  (" + std::to_string(page.width()) + " x " +
                                std::to_string(page.height()) + ", " +
                                std::to_string(descriptor.regions.size()) + " pictures)";
    cairo_move_to(cr, 10, 27);
    cairo_show_text(cr, caption.c_str());
    cairo_destroy(cr);
    const cairo_status_t st = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    // The status is kept and checked last, so the surface is released even when writing fails.
    if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error(path + ": cannot write contact sheet");
}

}  // namespace atlas
