#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mascots {

/// One part of a character rendered at a texture scale and cut to its drawn pixels.
class PartImage {
public:
    /// Renders the SVG at `scale` pixels per logical unit. The SVG's viewBox is character
    /// space; the image keeps a margin of transparent pixels so filtering never bleeds.
    /// Throws std::runtime_error naming the file when it cannot be read or draws nothing.
    static PartImage render(const std::string& svgPath, double scale);

    /// Writes the image as PNG; throws std::runtime_error naming the file on failure.
    void writePng(const std::string& path) const;

    int width = 0, height = 0;     ///< pixels
    double scale = 1;              ///< pixels per logical unit
    double left = 0, top = 0;      ///< character-space position of the top-left pixel corner
    std::vector<uint32_t> pixels;  ///< premultiplied ARGB, row by row

    static constexpr int MARGIN = 2;
};

}  // namespace mascots
