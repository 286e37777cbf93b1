#pragma once

#include <string>

#include "Image.h"

namespace atlas {

/// Size of a picture file, read from its header only.
struct ImageSize {
    int width = 0;
    int height = 0;
};

/// PNG and JPEG files. Every function throws std::runtime_error naming the file when it cannot be
/// read or written.
class ImageFile {
public:
    static Image readPng(const std::string& path);
    static void writePng(const Image& image, const std::string& path);
    /// JPEG has no alpha: the picture is flattened onto `background` (0xRRGGBB) first.
    static void writeJpeg(const Image& image, const std::string& path, int quality = 90,
                          unsigned background = 0xFFFFFF);
    static Image readJpeg(const std::string& path);
    /// Reads PNG or JPEG by looking at the file's first bytes.
    static Image read(const std::string& path);
    static ImageSize size(const std::string& path);
};

}  // namespace atlas
