/*
 * Turns the XML text of an atlas descriptor into a TextureAtlasData, with one AtlasRegion per
 * SubTexture child in document order. A bad entry ends the parse with an exception, so a caller
 * gets the whole list or nothing. File and entry names are gathered into a context text along the
 * way for the error messages.
 */
#include "engine/assets/TextureAtlasData.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/XmlElement.h"
#include "engine/core/XmlNumbers.h"

namespace engine {

TextureAtlasData TextureAtlasData::parse(const std::string& xml, const std::string& fileName) {
    XmlElement root;
    try {
        root = XmlElement::parse(xml);
    } catch (const XmlError& e) {
        throw std::runtime_error(fileName + ": " + e.what());
    }
    if (root.name != "TextureAtlas")
        throw std::runtime_error(fileName + ": the root element is not <TextureAtlas>");
    TextureAtlasData data;
    data.fileName = fileName;
    if (auto* path = root.attribute("imagePath")) data.imagePath = *path;
    for (const auto& sub : root.children) {
        if (sub.name != "SubTexture") continue;
        const std::string where = fileName + ", SubTexture";
        auto* name = sub.attribute("name");
        if (!name || name->empty()) throw std::runtime_error(where + " without a name");
        const std::string ctx = where + " \"" + *name + "\"";
        AtlasRegion r;
        r.name = *name;
        r.region = {xmlNumber(sub, "x", ctx), xmlNumber(sub, "y", ctx), xmlNumber(sub, "width", ctx),
                    xmlNumber(sub, "height", ctx)};
        // Only the region is tested: frameX and frameY are normally negative, being minus the
        // trimmed margins, such as -3 for three pixels cut off.
        if (r.region.width < 0 || r.region.height < 0 || r.region.x < 0 || r.region.y < 0)
            throw std::runtime_error(ctx + ": negative position or size");
        // Either size attribute makes a frame, and then both are read without a default; only the
        // offsets fall back to 0.
        if (sub.attribute("frameWidth") || sub.attribute("frameHeight")) {
            r.frame = Rectangle{xmlNumber(sub, "frameX", ctx, 0), xmlNumber(sub, "frameY", ctx, 0),
                                xmlNumber(sub, "frameWidth", ctx), xmlNumber(sub, "frameHeight", ctx)};
        }
        // Any other spelling, "True" included, leaves the region unrotated.
        if (auto* rot = sub.attribute("rotated")) r.rotated = *rot == "true" || *rot == "1";
        data.regions.push_back(std::move(r));
    }
    return data;
}

}  // namespace engine
