/*
 * Renders an SVG part, trims it to its drawn pixels and saves such images as PNG. render() draws
 * the whole viewBox on a temporary surface, finds the box of drawn pixels and copies it out with a
 * margin, recording where the trimmed corner lies in character space. The pixels keep cairo's
 * ARGB32 layout, so writePng() can copy rows back without converting them.
 */
#include "PartImage.h"

#include "CairoHandles.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace mascots {

namespace {
// Ties the handle to a unique_ptr so that it is released on each throw in render() as well.
struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

constexpr int MAX_SIDE = 8192;
}  // namespace

PartImage PartImage::render(const std::string& svgPath, double scale) {
    GError* error = nullptr;
    Handle handle(rsvg_handle_new_from_file(svgPath.c_str(), &error));
    if (!handle) {
        // The message is copied before the GError that owns it is freed.
        const std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error(svgPath + ": cannot be read as SVG: " + why);
    }
    gboolean hasW, hasH, hasViewBox;
    RsvgLength w, h;
    RsvgRectangle viewBox;
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasW, &w, &hasH, &h, &hasViewBox, &viewBox);
    // The size comes from the viewBox alone; the width and height the call also reports are not
    // used.
    if (!hasViewBox || viewBox.width <= 0 || viewBox.height <= 0) {
        throw std::runtime_error(svgPath + ": needs a viewBox (the character space it is drawn in)");
    }
    // Rounding up leaves room for a partly covered last pixel: 100.5 units at scale 1.5 need
    // 150.75 pixels, so 151. The viewport below keeps the exact 150.75, so the drawing is not
    // stretched.
    const int fullW = static_cast<int>(std::ceil(viewBox.width * scale));
    const int fullH = static_cast<int>(std::ceil(viewBox.height * scale));
    if (fullW > MAX_SIDE || fullH > MAX_SIDE) throw std::runtime_error(svgPath + ": viewBox is too large");

    Surface full(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, fullW, fullH));
    {
        Context cr(cairo_create(full.get()));
        const RsvgRectangle viewport{0, 0, viewBox.width * scale, viewBox.height * scale};
        if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
            const std::string why = error ? error->message : "unknown error";
            if (error) g_error_free(error);
            throw std::runtime_error(svgPath + ": cannot be rendered: " + why);
        }
    }
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(full.get());
    const int stride = cairo_image_surface_get_stride(full.get());
    const unsigned char* data = cairo_image_surface_get_data(full.get());

    // The box starts inverted, so maxX still being -1 after the scan means that nothing was drawn.
    int minX = fullW, minY = fullH, maxX = -1, maxY = -1;
    for (int y = 0; y < fullH; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < fullW; ++x) {
            // The top byte is alpha, so even the faintest edge pixel counts as drawn.
            if ((row[x] >> 24) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) throw std::runtime_error(svgPath + ": draws nothing at scale " + std::to_string(scale));

    PartImage img;
    img.scale = scale;
    // Both ends are inclusive, hence the + 1: columns 10 to 19 are 10 pixels, 14 with the margins.
    img.width = maxX - minX + 1 + 2 * MARGIN;
    img.height = maxY - minY + 1 + 2 * MARGIN;
    // With viewBox.x 0, minX 10 and scale 2, left is (10 - 2) / 2 = 4. A part touching the viewBox
    // edge gets a corner outside it, as minX 0 gives -1.
    img.left = viewBox.x + (minX - MARGIN) / scale;
    img.top = viewBox.y + (minY - MARGIN) / scale;
    // The zero fill is what makes the margin transparent, as the loop copies only the drawn box.
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);
    for (int y = minY; y <= maxY; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        std::memcpy(&img.pixels[static_cast<size_t>(y - minY + MARGIN) * img.width + MARGIN], row + minX,
                    static_cast<size_t>(maxX - minX + 1) * sizeof(uint32_t));
    }
    return img;
}

void PartImage::writePng(const std::string& path) const {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_surface_flush(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    // Copied row by row because cairo's stride may be longer than the row itself.
    for (int y = 0; y < height; ++y) {
        std::memcpy(data + y * stride, &pixels[static_cast<size_t>(y) * width], width * sizeof(uint32_t));
    }
    // Tells cairo that the pixels were changed without its drawing calls.
    cairo_surface_mark_dirty(s.get());
    if (cairo_surface_write_to_png(s.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(path + ": cannot be written");
    }
}

}  // namespace mascots
