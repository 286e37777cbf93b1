/*
 * Turns SVG text into pixels: librsvg parses it, cairo draws it into a premultiplied surface, and
 * the pixels are converted to the straight RGBA of Image. Both public methods load the document
 * and ask for its intrinsic size in the same way, so they agree on the logical size and on the
 * errors thrown.
 */
#include "SvgRenderer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace atlas {
namespace {

struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, HandleDeleter>;

// Returns an owning handle or throws with librsvg's message; a GError belongs to the caller and is
// freed after its text is copied.
HandlePtr load(const std::string& svgText, const std::string& origin) {
    GError* error = nullptr;
    RsvgHandle* h =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &error);
    if (!h) {
        std::string msg = origin + ": SVG does not parse";
        if (error) {
            msg += std::string(" (") + error->message + ")";
            g_error_free(error);
        }
        throw std::runtime_error(msg);
    }
    // The resolution has to be set before the size is asked for, since it turns physical units
    // into pixels: 1in becomes 96.
    rsvg_handle_set_dpi(h, 96.0);
    return HandlePtr(h);
}

// librsvg reports false when the size cannot be resolved to pixels, as with percentages; zero
// sizes are refused as well.
void sizeOf(RsvgHandle* h, const std::string& origin, double& w, double& ht) {
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &ht) || w <= 0 || ht <= 0)
        throw std::runtime_error(origin + ": the SVG needs an absolute width and height");
}

}  // namespace

ImageSize SvgRenderer::logicalSize(const std::string& svgText, const std::string& origin) {
    HandlePtr h = load(svgText, origin);
    double w = 0, ht = 0;
    sizeOf(h.get(), origin, w, ht);
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(ht))};
}

Image SvgRenderer::render(const std::string& svgText, double scale, const std::string& origin) {
    HandlePtr h = load(svgText, origin);
    double w = 0, ht = 0;
    sizeOf(h.get(), origin, w, ht);
    // At least one pixel a side, even at small scales: 30 * 0.01 rounds to 0 and becomes 1.
    const int pw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(ht * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // The viewport is the rounded pixel size, not the exact product, so the drawing is fitted to
    // the surface as it really is.
    RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    GError* error = nullptr;
    const bool ok = rsvg_handle_render_document(h.get(), cr, &viewport, &error);
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(surface);
        std::string msg = origin + ": SVG does not render";
        if (error) {
            msg += std::string(" (") + error->message + ")";
            g_error_free(error);
        }
        throw std::runtime_error(msg);
    }
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    Image out(pw, ph);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    // Rows may be padded, so they are stepped by the stride and not by pw * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < ph; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        for (int x = 0; x < pw; ++x) {
            // ARGB32 is a 32-bit word in native byte order with alpha in the top bits, so reading
            // whole words works on either endianness.
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            uint8_t* d = out.pixel(x, y);
            d[3] = static_cast<uint8_t>(a);
            // Handled apart because the conversion below divides by alpha.
            if (a == 0) {
                d[0] = d[1] = d[2] = 0;
                continue;
            }
            // Cairo stores premultiplied colour; the files hold straight colour.
            d[0] = static_cast<uint8_t>(std::min(255u, (((p >> 16) & 0xFF) * 255 + a / 2) / a));
            // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. The cap keeps the result within a byte.
            d[1] = static_cast<uint8_t>(std::min(255u, (((p >> 8) & 0xFF) * 255 + a / 2) / a));
            d[2] = static_cast<uint8_t>(std::min(255u, ((p & 0xFF) * 255 + a / 2) / a));
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace atlas
