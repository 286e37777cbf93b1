#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fonts {

/// An RGBA image, 8 bits per channel, straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  ///< width * height * 4 bytes

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// Reads and writes RGBA PNG files with libpng.
class PngFile {
public:
    /// Writes the image; throws std::runtime_error naming the file on failure.
    static void write(const std::filesystem::path& file, const Image& image);
    /// Reads any PNG as RGBA; throws std::runtime_error naming the file on failure.
    static Image read(const std::filesystem::path& file);
};

}  // namespace fonts
