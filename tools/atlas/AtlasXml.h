#pragma once

#include <string>
#include <vector>

namespace atlas {

/// One region of a TextureAtlas descriptor, in pixels of its page.
struct SubTexture {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    /// Trimmed pictures: frameX/frameY are minus the trimmed left/top margins and
    /// frameWidth/frameHeight the untrimmed size.
    bool trimmed = false;
    int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
};

struct AtlasDescriptor {
    std::string imagePath;
    std::vector<SubTexture> regions;
};

/// Writes and reads the TextureAtlas/SubTexture XML descriptors.
class AtlasXml {
public:
    static std::string write(const AtlasDescriptor& atlas);
    /// Reads what `write` produces (and the same format written by other packers: attributes in any
    /// order, single or double quotes). Throws std::runtime_error naming `origin` on bad input.
    static AtlasDescriptor parse(const std::string& xml, const std::string& origin);
    static AtlasDescriptor readFile(const std::string& path);
};

}  // namespace atlas
