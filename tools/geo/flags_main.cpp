// geo_flags SHAPES_TSV FLAG_DIR APP_DIR
//
// Renders the flag of every country record from FLAG_DIR/{name}.svg (4:3) into
// textures/{1x,0.5x}/game/flags/{name}_flag.png: rounded corners, a thin Ink rim, a glossy band
// and a flat shadow, so that flags look like the game's other pictures.
#include "PictureCanvas.h"
#include "PictureStyle.h"
#include "ShapeCatalog.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace style = geo::PictureStyle;

// Leaves a closed path for the caller to fill, clip or stroke. Cairo joins consecutive arcs with
// straight lines, which gives the right, bottom and left sides; closing the path adds the top. The
// radius should be at most half the shorter side, or the corners overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, a line would run from any current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Paints from back to front: shadow, paper, flag, gloss, rim. The handle is only borrowed, so the
// caller can render it again at another scale and releases it.
void drawFlag(RsvgHandle* svg, const std::string& source, double scale, const std::string& path) {
    const double w = style::PICTURE_SIZE - 2 * style::MARGIN;
    const double h = w * 3 / 4;
    const double x = style::MARGIN, y = style::MARGIN;
    // The extra height leaves room for the shadow below the flag.
    geo::PictureCanvas canvas(style::PICTURE_SIZE, h + 2 * style::MARGIN + style::SHADOW_OFFSET, scale);
    cairo_t* cr = canvas.cr();

    roundedRect(cr, x, y + style::SHADOW_OFFSET, w, h, style::FLAG_CORNER);
    geo::PictureCanvas::setSource(cr, style::INK, style::SHADOW_ALPHA);
    cairo_fill(cr);

    // The clip holds for paper, flag and gloss, and is lifted before the rim, whose outer half
    // would otherwise be cut off.
    cairo_save(cr);
    roundedRect(cr, x, y, w, h, style::FLAG_CORNER);
    cairo_clip(cr);
    // Paper behind flags that are not rectangles (Nepal), so that the frame is never empty.
    geo::PictureCanvas::setSource(cr, style::CREAM);
    cairo_paint(cr);
    const RsvgRectangle viewport{x, y, w, h};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(svg, cr, &viewport, &error)) {
        // The text is copied before the error that owns it is freed.
        const std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error(source + ": cannot be rendered: " + message);
    }
    // A soft gloss across the upper part, as on the game's badges.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(gloss, 0.45, 1, 1, 1, 0.06);
    // The stops at 0.45 and 0.46 lie so close together that the gloss ends in a visible edge.
    // Below it the gradient slowly darkens to 8 percent black at the bottom.
    cairo_pattern_add_color_stop_rgba(gloss, 0.46, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 0, 0, 0, 0.08);
    cairo_set_source(cr, gloss);
    cairo_paint(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);

    // Clipping consumed the earlier path, so the outline is traced again.
    roundedRect(cr, x, y, w, h, style::FLAG_CORNER);
    geo::PictureCanvas::setSource(cr, style::INK, 0.85);
    cairo_set_line_width(cr, style::OUTLINE * 0.6);
    cairo_stroke(cr);
    canvas.save(path);
}

}  // namespace

// Returns 2 for wrong usage and 1 for a failure. The first flag that cannot be read or rendered
// ends the run, and pictures saved before it remain.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: geo_flags SHAPES_TSV FLAG_DIR APP_DIR\n");
        return 2;
    }
    try {
        const geo::ShapeCatalog catalog = geo::ShapeCatalog::load(argv[1]);
        const std::filesystem::path flagDir = argv[2];
        const std::filesystem::path appDir = argv[3];
        for (const geo::ShapeCatalog::Entry& e : catalog.entries()) {
            if (!e.isCountry()) continue;
            const std::string source = (flagDir / (e.name + ".svg")).string();
            GError* error = nullptr;
            RsvgHandle* svg = rsvg_handle_new_from_file(source.c_str(), &error);
            if (!svg) {
                const std::string message = error ? error->message : "unknown error";
                if (error) g_error_free(error);
                throw std::runtime_error(source + ": cannot be read: " + message);
            }
            // The file is parsed once and drawn for each texture scale, so the handle is released
            // only after this loop.
            for (const auto& [scale, dir] : geo::TEXTURE_SCALES) {
                drawFlag(svg, source, scale,
                         (appDir / "textures" / dir / "game" / "flags" / (e.name + "_flag.png")).string());
            }
            g_object_unref(svg);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "geo_flags: %s\n", e.what());
        return 1;
    }
    return 0;
}
