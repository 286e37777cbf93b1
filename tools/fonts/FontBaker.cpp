#include "FontBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include "GlyphRenderer.h"
#include "KerningExtractor.h"
#include "SkylinePacker.h"

namespace fonts {

namespace {

std::string hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// One page of the packing: which glyphs it holds, where, and its size.
struct PackedPage {
    int width = 0, height = 0;
    std::vector<size_t> glyphs;
    std::vector<SkylinePacker::Position> positions;
};

// Page widths tried, in pixels: steps this fine keep the right edge close to the glyphs.
constexpr int WIDTH_STEP = 16;
constexpr int MIN_PAGE = 32;

// Packs the glyphs `order` (tallest first) on a page `width` wide and at most `maxHeight` high;
// `placed` says which went on it. The height is what they use, rounded up to 4 pixels.
PackedPage packOne(const std::vector<RenderedGlyph>& glyphs, const std::vector<size_t>& order, int pad,
                   int width, int maxHeight, std::vector<bool>& placed) {
    PackedPage page;
    page.width = width;
    SkylinePacker packer(width - pad, maxHeight - pad);
    int used = pad;
    placed.assign(order.size(), false);
    for (size_t k = 0; k < order.size(); ++k) {
        const Image& img = glyphs[order[k]].image;
        auto p = packer.insert(img.width + pad, img.height + pad);
        if (!p) continue;
        placed[k] = true;
        page.glyphs.push_back(order[k]);
        page.positions.push_back({p->x + pad, p->y + pad});
        used = std::max(used, p->y + pad + img.height + pad);
    }
    page.height = std::min(maxHeight, (used + 3) / 4 * 4);
    return page;
}

// Packs every drawn glyph on as few pages as the largest page size allows, each last page as small in
// area as it can be.
std::vector<PackedPage> pack(const std::vector<RenderedGlyph>& glyphs, int pad, int maxSize) {
    std::vector<size_t> order;
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].image.width > 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return glyphs[a].image.height > glyphs[b].image.height; });
    std::vector<PackedPage> pages;
    std::vector<bool> placed;
    while (!order.empty()) {
        // The rest on one page: the narrowest-area width that takes them all.
        std::optional<PackedPage> best;
        for (int w = MIN_PAGE; w <= maxSize; w += WIDTH_STEP) {
            PackedPage page = packOne(glyphs, order, pad, w, maxSize, placed);
            if (page.glyphs.size() != order.size()) continue;
            const long long area = static_cast<long long>(page.width) * page.height;
            if (!best || area < static_cast<long long>(best->width) * best->height) best = std::move(page);
        }
        if (best) {
            pages.push_back(std::move(*best));
            break;
        }
        // Too many for one page: fill a whole page and go on with what did not fit.
        PackedPage page = packOne(glyphs, order, pad, maxSize, maxSize, placed);
        if (page.glyphs.empty())
            throw std::runtime_error("glyph " + hex(glyphs[order[0]].id) + " is larger than a page of " +
                                     std::to_string(maxSize) + " pixels");
        std::vector<size_t> rest;
        for (size_t k = 0; k < order.size(); ++k)
            if (!placed[k]) rest.push_back(order[k]);
        pages.push_back(std::move(page));
        order = std::move(rest);
    }
    if (pages.empty()) pages.push_back(PackedPage{MIN_PAGE, 4, {}, {}});  // only blanks
    return pages;
}

}  // namespace

BakedFont FontBaker::bake(const BakeConfig& config, const FontSpec& spec, double scale) {
    GlyphRenderer renderer(spec, scale);
    BakedFont out;
    std::vector<RenderedGlyph> glyphs;
    std::vector<std::string> missing;
    for (char32_t c : config.requiredCodePoints()) {
        auto g = renderer.render(c);
        if (!g) {
            missing.push_back(hex(c));
            continue;
        }
        glyphs.push_back(std::move(*g));
    }
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing) list += " " + m;
        throw std::runtime_error("font " + spec.name + ": no face has" + list);
    }
    const auto have = [&](char32_t c) {
        return std::any_of(glyphs.begin(), glyphs.end(), [&](const RenderedGlyph& g) { return g.id == c; });
    };
    for (char32_t c : config.optionalCodePoints()) {
        if (have(c)) continue;
        auto g = renderer.render(c);
        if (g)
            glyphs.push_back(std::move(*g));
        else
            out.skippedOptional.push_back(c);
    }
    for (char32_t c : config.textCodePoints()) {
        if (have(c)) continue;
        auto g = renderer.render(c);
        if (g)
            glyphs.push_back(std::move(*g));
        else
            ++out.skippedTextCharacters;
    }

    std::vector<PackedPage> packed;
    try {
        packed = pack(glyphs, spec.padding, spec.maxPageSize);
    } catch (const std::exception& e) {
        throw std::runtime_error("font " + spec.name + ": " + e.what());
    }

    BmFont& d = out.descriptor;
    d.face = spec.name;
    d.size = renderer.pixelSize();
    d.outline = static_cast<int>(std::lround(spec.outline * scale));
    d.lineHeight = renderer.lineHeight();
    d.base = renderer.ascender();
    // Where each glyph went: its page and position.
    std::vector<std::pair<int, SkylinePacker::Position>> at(glyphs.size(), {0, {}});
    for (size_t p = 0; p < packed.size(); ++p) {
        const PackedPage& page = packed[p];
        // The descriptor's page size is the largest page's; each page file has its own.
        d.scaleW = std::max(d.scaleW, page.width);
        d.scaleH = std::max(d.scaleH, page.height);
        d.pages.push_back(pageName(spec.name, static_cast<int>(p)));
        Image img(page.width, page.height);
        // Transparent pixels carry the outline colour, so that filtering at the glyph edges blends
        // towards the ink instead of black.
        for (size_t i = 0; i < img.pixels.size(); i += 4) {
            img.pixels[i] = spec.outlineColour.r;
            img.pixels[i + 1] = spec.outlineColour.g;
            img.pixels[i + 2] = spec.outlineColour.b;
        }
        out.pages.push_back(std::move(img));
        for (size_t k = 0; k < page.glyphs.size(); ++k)
            at[page.glyphs[k]] = {static_cast<int>(p), page.positions[k]};
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const RenderedGlyph& g = glyphs[i];
        BmChar c;
        c.id = g.id;
        c.xadvance = g.xadvance;
        if (g.image.width > 0) {
            c.page = at[i].first;
            c.x = at[i].second.x;
            c.y = at[i].second.y;
            c.width = g.image.width;
            c.height = g.image.height;
            c.xoffset = g.xoffset;
            c.yoffset = d.base - g.top;
            Image& page = out.pages[static_cast<size_t>(c.page)];
            for (int y = 0; y < g.image.height; ++y)
                std::copy_n(g.image.at(0, y), g.image.width * 4, page.at(c.x, c.y + y));
        }
        d.chars[c.id] = c;
        out.faceOfChar[c.id] = g.face;
    }

    if (spec.kerning) {
        // Pairs are read per face: each face's tables only know its own glyphs.
        std::map<int, std::vector<char32_t>> byFace;
        for (const auto& g : glyphs)
            if (g.face >= 0) byFace[g.face].push_back(g.id);
        for (const auto& [face, chars] : byFace)
            for (const auto& [pair, amount] : KerningExtractor::extract(renderer.face(face), chars))
                d.kernings[pair] = amount;
    }
    return out;
}

void FontBaker::write(const BakedFont& font, const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    for (size_t p = 0; p < font.pages.size(); ++p)
        PngFile::write(directory / font.descriptor.pages.at(p), font.pages[p]);
    // A page left by an earlier bake with more pages would be loaded with the font directory.
    for (int p = static_cast<int>(font.pages.size());; ++p) {
        std::error_code ec;
        if (!std::filesystem::remove(directory / pageName(font.descriptor.face, p), ec)) break;
    }
    auto file = directory / (font.descriptor.face + ".fnt");
    auto tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << font.descriptor.toText();
        if (!out.flush()) throw std::runtime_error(file.string() + ": cannot write");
    }
    std::filesystem::rename(tmp, file);
}

}  // namespace fonts
