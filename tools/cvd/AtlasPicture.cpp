/*
 * Finds a picture by name in the atlas's XML descriptor, cuts it from the PNG page and, if it was
 * trimmed, sets it back at its offset in a frame of the full size.
 */
#include "AtlasPicture.h"

#include <stdexcept>

#include "AtlasXml.h"
#include "Image.h"
#include "ImageFile.h"

namespace cvd {

atlas::Image atlasPicture(const std::string& appDir, const std::string& atlasName, const std::string& scale,
                          const std::string& name) {
    const std::string base = appDir + "/textures/" + scale + "x/" + atlasName;
    const atlas::AtlasDescriptor descriptor = atlas::AtlasXml::readFile(base + ".xml");
    for (const atlas::SubTexture& s : descriptor.regions) {
        if (s.name != name) continue;
        const atlas::Image page = atlas::ImageFile::readPng(base + ".png");
        if (s.x < 0 || s.y < 0 || s.x + s.width > page.width() || s.y + s.height > page.height())
            throw std::runtime_error(base + ": " + name + " lies outside its page");
        const atlas::Image region = page.crop(s.x, s.y, s.width, s.height);
        if (!s.trimmed) return region;
        // frameX and frameY are zero or negative: the region starts at -frameX inside its frame.
        // With frameX -4 and width 20 it fills columns 4 to 23, so the frame must be at least 24
        // wide.
        if (s.frameX > 0 || s.frameY > 0 || s.width - s.frameX > s.frameWidth ||
            s.height - s.frameY > s.frameHeight)
            throw std::runtime_error(base + ": " + name + " has a frame that does not hold it");
        atlas::Image framed(s.frameWidth, s.frameHeight);
        framed.blit(region, -s.frameX, -s.frameY);
        return framed;
    }
    throw std::runtime_error(base + ": no picture " + name);
}

}  // namespace cvd
