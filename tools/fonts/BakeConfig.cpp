/*
 * Turns the JSON bake configuration into a BakeConfig and works out which code points a bake has
 * to draw. Loading parses ranges and colours, joins face and text paths to the configuration's
 * directory and checks each font's numbers before the font is stored. The code point queries run
 * later on the loaded object and pass their results through sets, so they come back sorted and
 * without duplicates. Text files are looked up and read at query time, not at load, so the answer
 * follows what is on disk then.
 */
#include "BakeConfig.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace fonts {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digits are hexadecimal and the prefix may be left out, so "U+00E9" and "E9" both give 233.
// The limit of six digits keeps the value within 24 bits, so it cannot overflow before the range
// check.
char32_t parseCodePoint(const std::string& text) {
    std::string t = text;
    if (t.rfind("U+", 0) == 0 || t.rfind("u+", 0) == 0) t = t.substr(2);
    if (t.empty() || t.size() > 6) throw std::invalid_argument("bad code point \"" + text + "\"");
    char32_t v = 0;
    for (char c : t) {
        int d = hexDigit(c);
        if (d < 0) throw std::invalid_argument("bad code point \"" + text + "\"");
        v = v * 16 + static_cast<char32_t>(d);
    }
    if (v > 0x10FFFF) throw std::invalid_argument("code point out of range \"" + text + "\"");
    return v;
}

// A range is "0020-007E", a single "00E9", or a literal string of characters "chars:…".
void parseRanges(const nlohmann::json& list, std::vector<CodeRange>& out) {
    for (const auto& item : list) {
        std::string s = item.get<std::string>();
        // This test has to come before the search for a dash: the literal characters may contain
        // one themselves, and "chars:a-b" means three characters, not a range.
        if (s.rfind("chars:", 0) == 0) {
            for (char32_t c : decodeUtf8(s.substr(6))) out.push_back({c, c});
            continue;
        }
        // "0020-007E" splits at index 4 into 0x20 and 0x7E; without a dash both ends are the same
        // code point.
        auto dash = s.find('-');
        CodeRange r;
        if (dash == std::string::npos) {
            r.first = r.last = parseCodePoint(s);
        } else {
            r.first = parseCodePoint(s.substr(0, dash));
            r.last = parseCodePoint(s.substr(dash + 1));
        }
        // A reversed range would otherwise expand to nothing, and its characters would go missing
        // without a message.
        if (r.last < r.first) throw std::invalid_argument("reversed range \"" + s + "\"");
        out.push_back(r);
    }
}

// Overlapping ranges collapse in the set: 0041-0043 together with 0042 gives 41, 42, 43. The inner
// loop ends because parsed code points stop at 0x10FFFF, far below where char32_t would wrap.
std::vector<char32_t> expand(const std::vector<CodeRange>& ranges) {
    std::set<char32_t> all;
    for (const auto& r : ranges)
        for (char32_t c = r.first; c <= r.last; ++c) all.insert(c);
    return {all.begin(), all.end()};
}

}  // namespace

Colour parseColour(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        throw std::invalid_argument("bad colour \"" + text + "\"");
    // Alpha starts at 255, so the short form without alpha digits is opaque.
    uint8_t v[4] = {0, 0, 0, 255};
    // i steps over digit pairs and the hash shifts them by one: "#FF8000" reads indices 1-2, 3-4
    // and 5-6 and gives 255, 128, 0. The nine-character form runs once more and fills alpha.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) throw std::invalid_argument("bad colour \"" + text + "\"");
        v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return {v[0], v[1], v[2], v[3]};
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte tell how many continuation bytes follow. A stray
        // continuation byte, or a lead of 0xF8 and above, gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0) throw std::invalid_argument("malformed UTF-8");
        // The mask keeps the payload bits of the lead byte: five, four or three for one, two or
        // three continuation bytes. For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 is 0xE9.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) throw std::invalid_argument("malformed UTF-8");
            auto cb = static_cast<unsigned char>(text[i + k]);
            if ((cb & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8");
            c = (c << 6) | (cb & 0x3F);
        }
        // Surrogates are not characters of their own, so they are refused even when their bytes
        // are well formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) throw std::invalid_argument("malformed UTF-8");
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

BakeConfig BakeConfig::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot open");
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        BakeConfig config;
        // at() throws when the key is absent, which makes "required" mandatory, while "optional"
        // and "texts" are tested with contains() first.
        parseRanges(j.at("charset").at("required"), config.required);
        if (j.at("charset").contains("optional")) parseRanges(j["charset"]["optional"], config.optional);
        auto dir = file.parent_path();
        if (j.at("charset").contains("texts"))
            for (const auto& t : j["charset"]["texts"]) config.texts.push_back(dir / t.get<std::string>());
        for (const auto& f : j.at("fonts")) {
            FontSpec spec;
            spec.name = f.at("name").get<std::string>();
            // Joining with an absolute path yields that path unchanged, so faces may also lie
            // outside the configuration's directory.
            for (const auto& face : f.at("faces")) spec.faces.push_back(dir / face.get<std::string>());
            if (spec.faces.empty()) throw std::invalid_argument("font " + spec.name + " has no face");
            spec.size = f.at("size").get<double>();
            if (spec.size < 4 || spec.size > 400)
                throw std::invalid_argument("font " + spec.name + ": size out of range");
            spec.outline = f.value("outline", 0.0);
            spec.spacing = f.value("spacing", 0.0);
            if (f.contains("shadow")) {
                spec.shadowX = f["shadow"].value("x", 0.0);
                spec.shadowY = f["shadow"].value("y", 0.0);
                spec.shadowOpacity = f["shadow"].value("opacity", 0.0);
                if (f["shadow"].contains("colour")) spec.shadowColour = parseColour(f["shadow"]["colour"]);
            }
            if (f.contains("fill")) {
                const auto& fill = f["fill"];
                // A fill is one colour for the whole letter or an array of which the first entry
                // is the top and the last the bottom; entries between them are ignored. An empty
                // array throws from at(0).
                spec.fillTop =
                    parseColour(fill.is_array() ? fill.at(0).get<std::string>() : fill.get<std::string>());
                spec.fillBottom = parseColour(fill.is_array() ? fill.at(fill.size() - 1).get<std::string>()
                                                              : fill.get<std::string>());
            }
            if (f.contains("outlineColour")) spec.outlineColour = parseColour(f["outlineColour"]);
            spec.padding = f.value("padding", 2);
            spec.maxPageSize = f.value("maxPageSize", 2048);
            spec.kerning = f.value("kerning", true);
            // Effects are bounded by the glyph size: beyond that they are typing mistakes.
            if (spec.outline < 0 || spec.outline > spec.size / 2 || std::fabs(spec.spacing) > spec.size ||
                std::fabs(spec.shadowX) > spec.size || std::fabs(spec.shadowY) > spec.size || spec.padding < 0 ||
                spec.padding > 64 || spec.shadowOpacity < 0 || spec.shadowOpacity > 1 || spec.maxPageSize < 64 ||
                spec.maxPageSize > 8192)
                throw std::invalid_argument("font " + spec.name + ": an effect or page size is out of range");
            config.fonts.push_back(std::move(spec));
        }
        return config;
    } catch (const std::exception& e) {
        // Library errors and the checks above end up here alike, so callers need to handle only
        // std::runtime_error.
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

// The reference points into the fonts vector, so it must not outlive this object or a change to
// that vector. When two fonts share a name, the first one is found.
const FontSpec& BakeConfig::font(const std::string& name) const {
    auto it = std::find_if(fonts.begin(), fonts.end(), [&](const FontSpec& f) { return f.name == name; });
    if (it == fonts.end()) throw std::runtime_error("no font named \"" + name + "\" in the configuration");
    return *it;
}

std::vector<char32_t> BakeConfig::requiredCodePoints() const {
    return expand(required);
}
namespace {

// Only the first star is a wildcard; a later one belongs to the tail and is compared literally.
// The length test stops head and tail from sharing characters, so "ab*ba" does not match "aba",
// and it keeps the subtraction below from wrapping.
bool wildcardMatch(const std::string& pattern, const std::string& name) {
    auto star = pattern.find('*');
    if (star == std::string::npos) return pattern == name;
    std::string head = pattern.substr(0, star), tail = pattern.substr(star + 1);
    return name.size() >= head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Walks nested arrays and objects; iterating an object visits its values, which is why keys are
// not collected. Control characters such as line breaks are dropped because they need no glyph,
// and numbers, booleans and nulls add nothing.
void collectStrings(const nlohmann::json& j, std::set<char32_t>& out) {
    if (j.is_string()) {
        for (char32_t c : decodeUtf8(j.get<std::string>()))
            if (c >= 0x20) out.insert(c);
    } else if (j.is_structured()) {
        for (const auto& item : j) collectStrings(item, out);
    }
}

}  // namespace

std::vector<std::filesystem::path> BakeConfig::textFiles() const {
    std::vector<std::filesystem::path> files;
    for (const auto& pattern : texts) {
        auto dir = pattern.parent_path();
        std::string name = pattern.filename().string();
        if (name.find('*') == std::string::npos) {
            // A plain path that does not exist is passed over without an error.
            if (std::filesystem::exists(pattern)) files.push_back(pattern);
            continue;
        }
        // With the error code, a directory that cannot be opened yields an empty iteration instead
        // of an exception, so its pattern matches nothing.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file() && wildcardMatch(name, entry.path().filename().string()))
                files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the result repeatable. A file matched by two
    // patterns is listed twice, which does not matter to textCodePoints because it gathers into a
    // set.
    std::sort(files.begin(), files.end());
    return files;
}

// The result may overlap the required characters; FontBaker::bake skips those it has already
// rendered.
std::vector<char32_t> BakeConfig::optionalCodePoints() const {
    auto base = expand(optional);
    std::set<char32_t> all(base.begin(), base.end());
    return {all.begin(), all.end()};
}

// One unreadable or malformed file fails the whole query. Characters that no face has are not an
// error here: FontBaker::bake only counts them.
std::vector<char32_t> BakeConfig::textCodePoints() const {
    std::set<char32_t> all;
    for (const auto& file : textFiles()) {
        std::ifstream in(file);
        try {
            collectStrings(nlohmann::json::parse(in), all);
        } catch (const std::exception& e) {
            throw std::runtime_error(file.string() + ": " + e.what());
        }
    }
    return {all.begin(), all.end()};
}

}  // namespace fonts
