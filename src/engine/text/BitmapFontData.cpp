/*
 * Parses a bitmap font descriptor from text or XML into one structure. BitmapFontData::parse looks
 * at the first significant character to choose the format, and both paths then feed the same
 * Builder through a Getter, a function that returns a field's text or null. Builder's methods
 * check and store one element at a time, and finish() must run last, because it makes the checks
 * that need the whole file, such as glyphs naming pages declared later. Bad input ends in
 * std::runtime_error with the file name in its message.
 */
#include "engine/text/BitmapFontData.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "engine/core/XmlElement.h"
#include "engine/core/XmlNumbers.h"

namespace engine {

namespace {

// key=value pairs of one line of the text format; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line, size_t from, const std::string& ctx) {
    // From face="Foo Bar" size=32 this makes the pairs face, Foo Bar and size, 32; the quotes are
    // what let a value hold spaces. A repeated key keeps its last value.
    std::map<std::string, std::string> out;
    size_t p = from;
    while (p < line.size()) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r')) ++p;
        if (p >= line.size()) break;
        size_t eq = line.find('=', p);
        if (eq == std::string::npos) throw std::runtime_error(ctx + ": '=' expected");
        std::string key = line.substr(p, eq - p);
        p = eq + 1;
        std::string value;
        if (p < line.size() && line[p] == '"') {
            size_t close = line.find('"', p + 1);
            if (close == std::string::npos) throw std::runtime_error(ctx + ": unterminated quote");
            value = line.substr(p + 1, close - p - 1);
            p = close + 1;
        } else {
            size_t end = line.find_first_of(" \t\r", p);
            if (end == std::string::npos) end = line.size();
            value = line.substr(p, end - p);
            p = end;
        }
        out[key] = value;
    }
    return out;
}

using Getter = std::function<const std::string*(const std::string&)>;

double number(const Getter& get, const std::string& key, const std::string& ctx, double fallback,
              bool required) {
    // A missing optional field gives the fallback, but one that is present and malformed throws
    // even when optional.
    const std::string* v = get(key);
    if (!v) {
        if (required) throw std::runtime_error(ctx + ": " + key + " is missing");
        return fallback;
    }
    // "padding" and "spacing" are lists; only plain numbers are read here.
    auto n = parseNumber(*v);
    if (!n) throw std::runtime_error(ctx + ": " + key + "=" + *v + " is not a number");
    // Beyond this the conversions to int would overflow; no font comes near it.
    if (std::fabs(*n) > 1e8) throw std::runtime_error(ctx + ": " + key + "=" + *v + " is out of range");
    return *n;
}

struct Builder {
    BitmapFontData data;
    bool sawCommon = false;
    // -1 means no count was announced, which is below any number read, so finish() then reports
    // nothing.
    long announcedGlyphs = -1, announcedKernings = -1, readGlyphs = 0, readKernings = 0;
    void count(const std::string& tag, const Getter& get, const std::string& ctx) {
        const auto n = static_cast<long>(number(get, "count", ctx, -1, false));
        (tag == "chars" ? announcedGlyphs : announcedKernings) = n;
    }
    void info(const Getter& get, const std::string& ctx) {
        if (auto* f = get("face")) data.face = *f;
        data.size = static_cast<float>(std::fabs(number(get, "size", ctx, 0, false)));
    }
    void common(const Getter& get, const std::string& ctx) {
        data.lineHeight = static_cast<float>(number(get, "lineHeight", ctx, 0, true));
        // Lines are laid out lineHeight apart, and a font without a size is scaled by it.
        if (!(data.lineHeight > 0)) throw std::runtime_error(ctx + ": lineHeight must be above 0");
        data.base = static_cast<float>(number(get, "base", ctx, 0, false));
        sawCommon = true;
    }
    void page(const Getter& get, const std::string& ctx) {
        auto id = static_cast<long>(number(get, "id", ctx, 0, true));
        auto* file = get("file");
        if (!file || file->empty()) throw std::runtime_error(ctx + ": page without a file");
        if (id < 0 || id > 255) throw std::runtime_error(ctx + ": page id out of range");
        // Pages may come in any order: id 2 first makes three slots, with 0 and 1 empty until
        // their own lines arrive. The limit of 255 above bounds this resize.
        if (data.pages.size() <= static_cast<size_t>(id)) data.pages.resize(id + 1);
        data.pages[id] = *file;
    }
    void glyph(const Getter& get, const std::string& ctx) {
        BitmapGlyph g;
        double id = number(get, "id", ctx, 0, true);
        if (id < 0 || id > 0x10FFFF) throw std::runtime_error(ctx + ": char id out of range");
        g.id = static_cast<std::uint32_t>(id);
        // Metrics left out count as 0, and fractions are cut towards zero.
        auto i = [&](const char* k) { return static_cast<int>(number(get, k, ctx, 0, false)); };
        g.x = i("x");
        g.y = i("y");
        g.width = i("width");
        g.height = i("height");
        g.xOffset = i("xoffset");
        g.yOffset = i("yoffset");
        g.xAdvance = i("xadvance");
        g.page = i("page");
        if (g.width < 0 || g.height < 0 || g.x < 0 || g.y < 0)
            throw std::runtime_error(ctx + ": negative glyph box");
        // A repeated id replaces the earlier glyph, yet readGlyphs counts both, since the
        // announced number is compared with entries read.
        data.glyphs[g.id] = g;
        ++readGlyphs;
    }
    void kerning(const Getter& get, const std::string& ctx) {
        const double a = number(get, "first", ctx, 0, true), b = number(get, "second", ctx, 0, true);
        if (a < 0 || b < 0) throw std::runtime_error(ctx + ": negative kerning character");
        auto first = static_cast<std::uint32_t>(a);
        auto second = static_cast<std::uint32_t>(b);
        // The cast must come before the shift, or a 32-bit value would be shifted by its full
        // width. number() keeps both characters at or below 1e8, so each fits its half of the key:
        // 65 and 86 give 65 * 2^32 + 86.
        data.kernings[(static_cast<std::uint64_t>(first) << 32) | second] =
            static_cast<int>(number(get, "amount", ctx, 0, true));
        ++readKernings;
    }
    BitmapFontData finish(const std::string& fileName) {
        if (data.face.empty()) throw std::runtime_error(fileName + ": the font has no face name");
        if (!sawCommon) throw std::runtime_error(fileName + ": no common line (lineHeight)");
        if (data.pages.empty()) throw std::runtime_error(fileName + ": the font has no page");
        // Checked here rather than in glyph(), since a char may precede its page. An empty name
        // marks an id that was skipped.
        for (const auto& [id, g] : data.glyphs)
            if (g.page < 0 || static_cast<size_t>(g.page) >= data.pages.size() || data.pages[g.page].empty())
                throw std::runtime_error(fileName + ": glyph " + std::to_string(id) +
                                         " is on a missing page");
        // info() leaves 0 when the size is absent or 0. Text scaling divides by the size, so the
        // line height, known to be above 0, stands in.
        if (data.size <= 0) data.size = data.lineHeight;
        // A shortfall is recorded, not thrown: 95 chars read of 96 announced gives "95 of its 96
        // glyphs". Missing kerning pairs are mentioned only when the glyphs are complete.
        if (readGlyphs < announcedGlyphs)
            data.incomplete =
                std::to_string(readGlyphs) + " of its " + std::to_string(announcedGlyphs) + " glyphs";
        else if (readKernings < announcedKernings)
            data.incomplete = std::to_string(readKernings) + " of its " + std::to_string(announcedKernings) +
                              " kerning pairs";
        // data is a member, so without std::move it would be copied; the Builder is spent after
        // this.
        return std::move(data);
    }
};

BitmapFontData parseXml(const std::string& text, const std::string& fileName) {
    XmlElement root;
    try {
        root = XmlElement::parse(text);
    } catch (const XmlError& e) {
        throw std::runtime_error(fileName + ": " + e.what());
    }
    if (root.name != "font") throw std::runtime_error(fileName + ": the root element is not <font>");
    Builder b;
    // The getter holds a reference to the element, so it must not outlive root.
    auto getter = [](const XmlElement& e) {
        return Getter([&e](const std::string& k) { return e.attribute(k); });
    };
    // Looking the sections up by name makes their order in the file irrelevant. The count
    // attributes are not read here, so incomplete stays empty for XML.
    if (auto* info = root.child("info")) b.info(getter(*info), fileName + ", <info>");
    if (auto* common = root.child("common")) b.common(getter(*common), fileName + ", <common>");
    if (auto* pages = root.child("pages"))
        for (const auto& p : pages->children)
            if (p.name == "page") b.page(getter(p), fileName + ", <page>");
    if (auto* chars = root.child("chars"))
        for (const auto& c : chars->children)
            if (c.name == "char") b.glyph(getter(c), fileName + ", <char>");
    if (auto* kernings = root.child("kernings"))
        for (const auto& k : kernings->children)
            if (k.name == "kerning") b.kerning(getter(k), fileName + ", <kerning>");
    return b.finish(fileName);
}

}  // namespace

int BitmapFontData::kerning(std::uint32_t first, std::uint32_t second) const {
    // Builds the key just as Builder::kerning() does; a pair without an entry has kerning 0.
    auto it = kernings.find((static_cast<std::uint64_t>(first) << 32) | second);
    return it == kernings.end() ? 0 : it->second;
}

BitmapFontData BitmapFontData::parse(const std::string& text, const std::string& fileName) {
    // Skips blanks and the bytes of a UTF-8 byte order mark to find the character that decides the
    // format.
    size_t start = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start != std::string::npos && text[start] == '<') return parseXml(text, fileName);
    Builder b;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t p = line.find_first_not_of(" \t\r");
        if (p == std::string::npos) continue;
        size_t end = line.find_first_of(" \t\r", p);
        std::string tag = line.substr(p, end == std::string::npos ? std::string::npos : end - p);
        const std::string ctx = fileName + " line " + std::to_string(lineNo);
        // Unknown tags are passed over before fields() runs, so their contents cannot cause an
        // error.
        if (tag != "info" && tag != "common" && tag != "page" && tag != "char" && tag != "kerning" &&
            tag != "chars" && tag != "kernings")
            continue;
        auto f = fields(line, end == std::string::npos ? line.size() : end, ctx);
        // Returns pointers into f, which lives until this line is handled.
        Getter get = [&f](const std::string& k) -> const std::string* {
            auto it = f.find(k);
            return it == f.end() ? nullptr : &it->second;
        };
        if (tag == "info")
            b.info(get, ctx);
        else if (tag == "common")
            b.common(get, ctx);
        else if (tag == "page")
            b.page(get, ctx);
        else if (tag == "char")
            b.glyph(get, ctx);
        else if (tag == "kerning")
            b.kerning(get, ctx);
        else
            b.count(tag, get, ctx);
    }
    return b.finish(fileName);
}

}  // namespace engine
