// geo_sheet OUT_PNG CELL PICTURE...
//
// A contact sheet of pictures (a checkerboard under each, to show transparency), for looking at
// the generated silhouettes and flags by eye. Not part of the build.
#include "PngWriter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

// CELL is the side of a square cell in pixels. Text that is not a number makes std::stoi throw,
// which ends in the handler below with exit code 1.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: geo_sheet OUT_PNG CELL PICTURE...\n");
        return 2;
    }
    try {
        const int cell = std::stoi(argv[2]);
        const int count = argc - 3;
        // Aims at about three columns for every two rows: 6 pictures give sqrt(9) = 3 columns and
        // 2 rows, 10 give 4 columns and 3 rows. The row count is a division rounded up.
        const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count * 1.5))));
        const int rows = (count + columns - 1) / columns;
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * cell, rows * cell);
        cairo_t* cr = cairo_create(sheet);
        for (int i = 0; i < count; ++i) {
            const int x = (i % columns) * cell, y = (i / columns) * cell;
            // If the cell size is not a multiple of 8, the last squares reach into the next cell,
            // which paints over them when its turn comes.
            for (int cy = 0; cy < cell; cy += 8) {
                for (int cx = 0; cx < cell; cx += 8) {
                    const double v = ((cx + cy) / 8) % 2 ? 0.85 : 0.95;
                    cairo_set_source_rgb(cr, v, v, v);
                    cairo_rectangle(cr, x + cx, y + cy, 8, 8);
                    cairo_fill(cr);
                }
            }
            cairo_surface_t* picture = cairo_image_surface_create_from_png(argv[3 + i]);
            if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
                throw std::runtime_error(std::string(argv[3 + i]) + ": cannot be read");
            }
            const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
            // Shrinks large pictures but never enlarges small ones, and leaves at least 2 pixels
            // on each side. In a cell of 104, a 200 by 100 picture gets s = 0.5 and sits at offset
            // (2, 27).
            const double s = std::min(1.0, (cell - 4.0) / std::max(w, h));
            cairo_save(cr);
            // Moving before scaling keeps the offset in sheet pixels.
            cairo_translate(cr, x + (cell - w * s) / 2, y + (cell - h * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(picture);
        }
        cairo_destroy(cr);
        geo::PngWriter::write(sheet, argv[1]);
        cairo_surface_destroy(sheet);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "geo_sheet: %s\n", e.what());
        return 1;
    }
    return 0;
}
