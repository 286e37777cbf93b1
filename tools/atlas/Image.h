#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace atlas {

/// A picture in memory: straight (non-premultiplied) RGBA, 8 bits a channel, rows top to bottom.
class Image {
public:
    Image() = default;
    Image(int width, int height);

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width == 0 || _height == 0; }

    /// Pointer to the 4 bytes (r, g, b, a) of a pixel; no bounds check.
    uint8_t* pixel(int x, int y) { return &_data[(static_cast<size_t>(y) * _width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &_data[(static_cast<size_t>(y) * _width + x) * 4]; }
    std::vector<uint8_t>& data() { return _data; }
    const std::vector<uint8_t>& data() const { return _data; }

    /// Copies `src` into this image with its top-left corner at (x, y), replacing the pixels.
    void blit(const Image& src, int x, int y);
    /// Part of the image; the rectangle must lie inside it.
    Image crop(int x, int y, int w, int h) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _data;
};

/// Smallest rectangle that holds every pixel whose alpha is above `threshold`.
struct Bounds {
    int x = 0, y = 0, width = 0, height = 0;
};
Bounds opaqueBounds(const Image& image, uint8_t threshold = 0);

}  // namespace atlas
