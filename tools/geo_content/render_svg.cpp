// Renders one SVG picture into PNG files at several pixel sizes, keeping the
// transparent background. Usage: geo_render_svg IN.svg OUT.png SIZE [OUT.png SIZE]...
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Fits the document into a size x size square. A new ARGB32 surface starts fully transparent, and
// nothing is painted under the drawing, which is what keeps the background clear.
bool renderAt(RsvgHandle* handle, const std::string& out, int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    GError* error = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (!ok) {
        std::fprintf(stderr, "geo_render_svg: cannot render %s: %s\n", out.c_str(),
                     error ? error->message : "unknown error");
        if (error) g_error_free(error);
    }
    cairo_destroy(cr);
    // Skipped after a failed rendering, so no PNG is written for it. The surface is still valid
    // here, as destroying the context only dropped the context's own reference.
    if (ok && cairo_surface_write_to_png(surface, out.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "geo_render_svg: cannot write %s\n", out.c_str());
        ok = false;
    }
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // After the program name and IN.svg the arguments must form pairs: argc 4 or 6 passes, argc 5
    // leaves a remainder of 1 and is refused.
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: geo_render_svg IN.svg OUT.png SIZE [OUT.png SIZE]...\n");
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
    if (!handle) {
        std::fprintf(stderr, "geo_render_svg: cannot read %s: %s\n", argv[1],
                     error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return 1;
    }
    int status = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        char* end = nullptr;
        long size = std::strtol(argv[i + 1], &end, 10);
        // Text left after the digits is refused, so "64px" fails. An empty argument parses as 0
        // and fails the range test, as does a number too big for long, which strtol caps.
        if (!end || *end != '\0' || size <= 0 || size > 8192) {
            std::fprintf(stderr, "geo_render_svg: bad size '%s'\n", argv[i + 1]);
            status = 2;
            // Pairs are handled in order, so pictures from earlier pairs are already written when
            // a bad size or a failed picture stops the loop.
            break;
        }
        if (!renderAt(handle, argv[i], static_cast<int>(size))) {
            status = 1;
            break;
        }
    }
    g_object_unref(handle);
    return status;
}
