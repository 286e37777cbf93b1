/*
 * Owns a cairo surface and its drawing context from construction to destruction; saving ends the
 * drawing, and cr() returns null from then on.
 */
#include "PictureCanvas.h"

#include "PngWriter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace geo {

PictureCanvas::PictureCanvas(double width, double height, double scale)
    : _surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                          std::max(1, static_cast<int>(std::ceil(width * scale))),
                                          std::max(1, static_cast<int>(std::ceil(height * scale))))),
      _cr(cairo_create(_surface)) {
    cairo_scale(_cr, scale, scale);
}

PictureCanvas::~PictureCanvas() {
    if (_cr) cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

void PictureCanvas::save(const std::string& path) {
    // The context goes first so that everything it drew is in the surface.
    if (_cr) cairo_destroy(_cr);
    // Cleared so that the destructor, or a second save, does not destroy the context again.
    _cr = nullptr;
    PngWriter::write(_surface, path);
}

void PictureCanvas::setSource(cairo_t* cr, std::uint32_t rgb, double alpha) {
    // Each byte becomes a share of 255: in 0x2B2A4C red is 0x2B = 43, about 0.169.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0,
                          alpha);
}

}  // namespace geo
