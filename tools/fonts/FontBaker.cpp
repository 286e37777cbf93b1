#include "FontBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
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

// Places every glyph on the smallest page that holds them all; nullopt when even the largest fails.
std::optional<std::vector<SkylinePacker::Position>> pack(const std::vector<RenderedGlyph>& glyphs, int pad,
                                                         int maxSize, int& pageW, int& pageH) {
    std::vector<size_t> order(glyphs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return glyphs[a].image.height > glyphs[b].image.height; });
    for (int h = 64; h <= maxSize; h *= 2) {
        for (int w : {h, h * 2}) {
            if (w > maxSize) continue;
            SkylinePacker packer(w - pad, h - pad);
            std::vector<SkylinePacker::Position> pos(glyphs.size());
            bool ok = true;
            for (size_t i : order) {
                const Image& img = glyphs[i].image;
                if (img.width == 0) continue;
                auto p = packer.insert(img.width + pad, img.height + pad);
                if (!p) {
                    ok = false;
                    break;
                }
                pos[i] = {p->x + pad, p->y + pad};
            }
            if (ok) {
                // The page keeps its power-of-two width but loses the empty rows at its bottom: the
                // largest font would otherwise carry a third of a 2048 square of nothing.
                int used = pad;
                for (size_t i = 0; i < glyphs.size(); ++i)
                    if (glyphs[i].image.width > 0) used = std::max(used, pos[i].y + glyphs[i].image.height + pad);
                pageW = w;
                pageH = std::min(h, (used + 3) / 4 * 4);
                return pos;
            }
        }
    }
    return std::nullopt;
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
    for (char32_t c : config.optionalCodePoints()) {
        if (std::any_of(glyphs.begin(), glyphs.end(), [&](const RenderedGlyph& g) { return g.id == c; }))
            continue;
        auto g = renderer.render(c);
        if (g)
            glyphs.push_back(std::move(*g));
        else
            out.skippedOptional.push_back(c);
    }

    int pageW = 0, pageH = 0;
    auto positions = pack(glyphs, spec.padding, spec.maxPageSize, pageW, pageH);
    if (!positions)
        throw std::runtime_error("font " + spec.name + ": the glyphs do not fit one page of " +
                                 std::to_string(spec.maxPageSize) + " pixels");

    BmFont& d = out.descriptor;
    d.face = spec.name;
    d.size = renderer.pixelSize();
    d.outline = static_cast<int>(std::lround(spec.outline * scale));
    d.lineHeight = renderer.lineHeight();
    d.base = renderer.ascender();
    d.scaleW = pageW;
    d.scaleH = pageH;
    d.pages = {pageName(spec.name)};
    out.page = Image(pageW, pageH);
    for (size_t i = 0; i < out.page.pixels.size(); i += 4) {
        out.page.pixels[i] = spec.outlineColour.r;
        out.page.pixels[i + 1] = spec.outlineColour.g;
        out.page.pixels[i + 2] = spec.outlineColour.b;
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const RenderedGlyph& g = glyphs[i];
        BmChar c;
        c.id = g.id;
        c.xadvance = g.xadvance;
        if (g.image.width > 0) {
            c.x = (*positions)[i].x;
            c.y = (*positions)[i].y;
            c.width = g.image.width;
            c.height = g.image.height;
            c.xoffset = g.xoffset;
            c.yoffset = d.base - g.top;
            for (int y = 0; y < g.image.height; ++y)
                std::copy_n(g.image.at(0, y), g.image.width * 4, out.page.at(c.x, c.y + y));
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
    PngFile::write(directory / font.descriptor.pages.at(0), font.page);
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
