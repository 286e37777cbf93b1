/*
 * Basic operations on four-byte pixels: a cleared image, copying one into another, cutting out a
 * part, and finding the visible area. Copying clips at the borders, whereas cropping outside the
 * image throws.
 */
#include "Image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace atlas {

Image::Image(int width, int height)
    : _width(width), _height(height), _data(static_cast<size_t>(width) * height * 4, 0) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative image size");
}

void Image::blit(const Image& src, int x, int y) {
    for (int row = 0; row < src.height(); ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= _height) continue;
        // Clips the row to the target: with x = -3 and a source 10 wide, 7 pixels are copied,
        // starting at source column 3. Pixels are replaced, alpha included, not blended.
        const int x0 = std::max(0, x), x1 = std::min(_width, x + src.width());
        if (x1 <= x0) continue;
        std::memcpy(pixel(x0, ty), src.pixel(x0 - x, row), static_cast<size_t>(x1 - x0) * 4);
    }
}

Image Image::crop(int x, int y, int w, int h) const {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > _width || y + h > _height)
        throw std::out_of_range("crop outside the image");
    Image out(w, h);
    for (int row = 0; row < h; ++row)
        std::memcpy(out.pixel(0, row), pixel(x, y + row), static_cast<size_t>(w) * 4);
    return out;
}

Bounds opaqueBounds(const Image& image, uint8_t threshold) {
    // The limits start inside out, so the first visible pixel sets all four, and maxX stays -1 if
    // there is none.
    int minX = image.width(), minY = image.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y)[3] > threshold) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) return {};
    // Both ends are included, hence the + 1: columns 3 to 7 are 5 wide.
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace atlas
