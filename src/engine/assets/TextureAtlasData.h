#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Rectangle.h"

namespace engine {

/// One SubTexture entry of an atlas descriptor. Coordinates are pixels of the atlas page.
struct AtlasRegion {
    std::string name;
    Rectangle region;  ///< where the pixels are in the page (as stored: rotated if `rotated`)
    std::optional<Rectangle>
        frame;             ///< untrimmed frame: x, y = minus the trimmed margins, w, h the full size
    bool rotated = false;  ///< stored turned 90 degrees clockwise in the page
};

/// A parsed TextureAtlas XML descriptor.
struct TextureAtlasData {
    /// The descriptor's file, as given to parse (it names the atlas in warnings).
    std::string fileName;
    std::string imagePath;
    std::vector<AtlasRegion> regions;

    /// Parses descriptor text; throws std::runtime_error naming `fileName` on malformed XML, a missing
    /// or non-numeric attribute, or a negative size.
    static TextureAtlasData parse(const std::string& xml, const std::string& fileName);
};

}  // namespace engine
