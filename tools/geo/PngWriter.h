#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace geo {

/// Writes cairo surfaces as PNG files.
class PngWriter {
public:
    /// Creates the parent directories; throws std::runtime_error naming the file on failure.
    static void write(cairo_surface_t* surface, const std::string& path);
};

}  // namespace geo
