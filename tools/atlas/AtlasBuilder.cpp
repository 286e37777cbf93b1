/*
 * Makes one atlas page at a given scale: each picture's SVG template is expanded and rendered, its
 * transparent margins are cut off, and the rest is packed and copied onto the page. build does the
 * rendering and naming and leaves trimming and placement to pack, which needs no templates and
 * works on finished images. The builder keeps only a reference to the templates, so they must
 * outlive it.
 */
#include "AtlasBuilder.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "MaxRectsPacker.h"
#include "SvgRenderer.h"
#include "SvgTemplate.h"

namespace atlas {

AtlasBuilder::AtlasBuilder(const SvgTemplate& templates) : _templates(templates) {}

Image AtlasBuilder::render(const ArtEntry& entry, double scale) const {
    const std::string svg = _templates.expandFile(entry.svg, entry.params);
    return SvgRenderer::render(svg, scale, entry.name + " (" + entry.svg + ")");
}

PackedAtlas AtlasBuilder::build(const AtlasJob& job, double scale) const {
    std::vector<std::string> names;
    std::vector<Image> pictures;
    std::set<std::string> seen;
    for (const ArtEntry& e : job.images) {
        if (!seen.insert(e.name).second)
            throw std::runtime_error(job.atlas + ": picture " + e.name + " listed twice");
        names.push_back(e.name);
        pictures.push_back(render(e, scale));
    }
    // Only the last part of the atlas name is used: "global/interfaces" gives "interfaces.png".
    const auto slash = job.atlas.find_last_of('/');
    const std::string file = (slash == std::string::npos ? job.atlas : job.atlas.substr(slash + 1)) + ".png";
    // The limit shrinks with the scale: 2048 at 1x, 1024 at 0.5x.
    const int maxPage = static_cast<int>(std::lround(MAX_PAGE_SIZE * scale));
    try {
        return pack(names, pictures, file, maxPage);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(job.atlas + ": " + e.what());
    }
}

PackedAtlas AtlasBuilder::pack(const std::vector<std::string>& names, const std::vector<Image>& pictures,
                               const std::string& imagePath, int maxPageSize) {
    // names, pictures, trims, sizes and placed all share one index, so the packer must return its
    // placements in input order. Changing the order of one list alone would give regions the wrong
    // name or pixels.
    std::vector<Bounds> trims;
    std::vector<PackRect> sizes;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Image& p = pictures[i];
        const Bounds b = opaqueBounds(p);
        // An empty render is a broken source (a fragment that draws nothing, a clip gone wrong),
        // never a picture the game wants.
        if (b.width == 0) throw std::runtime_error("picture " + names[i] + " draws nothing");
        trims.push_back(b);
        sizes.push_back({0, 0, b.width, b.height});
    }
    int pw = 0, ph = 0;
    std::vector<PackRect> placed;
    if (!MaxRectsPacker::packAll(sizes, maxPageSize, GAP, pw, ph, placed))
        throw std::runtime_error("pictures do not fit in one page of " + std::to_string(maxPageSize) + " x " +
                                 std::to_string(maxPageSize));
    PackedAtlas out;
    // A new Image is fully transparent, so the gaps between pictures stay clear.
    out.page = Image(pw, ph);
    out.descriptor.imagePath = imagePath;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Bounds& b = trims[i];
        out.page.blit(pictures[i].crop(b.x, b.y, b.width, b.height), placed[i].x, placed[i].y);
        SubTexture s;
        s.name = names[i];
        s.x = placed[i].x;
        s.y = placed[i].y;
        s.width = b.width;
        s.height = b.height;
        s.trimmed =
            b.x != 0 || b.y != 0 || b.width != pictures[i].width() || b.height != pictures[i].height();
        // A 100 x 50 picture whose opaque part is 80 x 40 at (10, 5) gets frame -10, -5, 100, 50,
        // enough for a reader to restore the original margins.
        if (s.trimmed) {
            s.frameX = -b.x;
            s.frameY = -b.y;
            s.frameWidth = pictures[i].width();
            s.frameHeight = pictures[i].height();
        }
        out.descriptor.regions.push_back(s);
    }
    return out;
}

}  // namespace atlas
