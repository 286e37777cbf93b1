#pragma once

#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace geo {

/// A texture scale the pictures are drawn at, with its directory under textures/.
struct TextureScale {
    double scale;
    const char* dir;
};
constexpr TextureScale TEXTURE_SCALES[] = {{1.0, "1x"}, {0.5, "0.5x"}};

/// A picture drawn with cairo in logical units at one texture scale, then saved as PNG.
class PictureCanvas {
public:
    /// `width` x `height` logical units: ceil(size * scale) pixels (at least 1), cleared, with the
    /// context scaled so that drawing stays in logical units.
    PictureCanvas(double width, double height, double scale);
    ~PictureCanvas();
    PictureCanvas(const PictureCanvas&) = delete;
    PictureCanvas& operator=(const PictureCanvas&) = delete;

    cairo_t* cr() const { return _cr; }
    /// Ends the drawing and writes the PNG, creating its directories; throws std::runtime_error
    /// naming the file on failure.
    void save(const std::string& path);

    /// Sets a 0xRRGGBB colour as the source.
    static void setSource(cairo_t* cr, std::uint32_t rgb, double alpha = 1);

private:
    cairo_surface_t* _surface;
    cairo_t* _cr;
};

}  // namespace geo
