// Lays PNG pictures out in a grid with their file names under them, on a light
// checker so that transparent edges show. A review aid for the element art.
// Usage: geo_contact_sheet OUT.png CELL COLUMNS IN.png...
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Returns 0 on success, 1 when the sheet cannot be written and 2 for bad arguments. An unreadable
// input is reported but does not change the result.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: geo_contact_sheet OUT.png CELL COLUMNS IN.png...\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, so the test below rejects that too.
    const int cell = std::atoi(argv[2]);
    const int columns = std::atoi(argv[3]);
    if (cell <= 0 || columns <= 0) {
        std::fprintf(stderr, "geo_contact_sheet: bad cell size or column count\n");
        return 2;
    }
    std::vector<std::string> files(argv + 4, argv + argc);
    const int labelHeight = 18;
    // Rounds up so a partly filled last row gets its space: 5 files in 4 columns give (5 + 3) / 4
    // = 2 rows.
    const int rows = (static_cast<int>(files.size()) + columns - 1) / columns;
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cell, rows * (cell + labelHeight));
    cairo_t* cr = cairo_create(sheet);
    // A new image surface starts out black; white is needed behind the labels and in unused cells.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < files.size(); ++i) {
        const int cx = static_cast<int>(i) % columns * cell;
        const int cy = static_cast<int>(i) / columns * (cell + labelHeight);
        for (int y = 0; y < cell; y += 16) {
            for (int x = 0; x < cell; x += 16) {
                // Neighbouring squares differ in x + y by 16, so the parity flips in both
                // directions.
                const bool dark = ((x + y) / 16) % 2 == 0;
                cairo_set_source_rgb(cr, dark ? 0.86 : 0.94, dark ? 0.9 : 0.96, dark ? 0.95 : 0.98);
                cairo_rectangle(cr, cx + x, cy + y, 16, 16);
                cairo_fill(cr);
            }
        }
        // Cairo returns a surface object even on failure, so the status is what tells, and it is
        // destroyed either way.
        cairo_surface_t* picture = cairo_image_surface_create_from_png(files[i].c_str());
        if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
            const double w = cairo_image_surface_get_width(picture);
            const double h = cairo_image_surface_get_height(picture);
            // The smaller ratio keeps the whole picture inside: 200 x 100 in a cell of 100 gives
            // 0.5, drawn 100 x 50 and centred 25 down. Small pictures are enlarged.
            const double scale = std::min(cell / w, cell / h);
            // Without save and restore the shift and scale would carry over to the label and the
            // next cells.
            cairo_save(cr);
            cairo_translate(cr, cx + (cell - w * scale) / 2, cy + (cell - h * scale) / 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            std::fprintf(stderr, "geo_contact_sheet: cannot read %s\n", files[i].c_str());
        }
        cairo_surface_destroy(picture);
        std::string label = files[i];
        const auto slash = label.find_last_of('/');
        if (slash != std::string::npos) label = label.substr(slash + 1);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        // The y given is the text's baseline, 13 units into the 18-unit strip, which leaves room
        // for descenders.
        cairo_move_to(cr, cx + 3, cy + cell + 13);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, argv[1]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    if (!ok) std::fprintf(stderr, "geo_contact_sheet: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
