/*
 * Writes a surface as PNG, creating the parent directories first because cairo does not, and turns
 * a failed status into an exception.
 */
#include "PngWriter.h"

#include <cairo.h>

#include <filesystem>
#include <stdexcept>

namespace geo {

void PngWriter::write(cairo_surface_t* surface, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(path + ": cannot be written");
    }
}

}  // namespace geo
