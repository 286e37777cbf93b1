/*
 * Converts a BmFont to and from the AngelCode text descriptor, one tagged line of key=value pairs
 * per record. Parsing splits each line into a tag and a map of strings, then fills the font
 * according to the tag. The common line must precede page and char lines, because it sets the page
 * count they are checked against. Error messages grow on the way out: the number reader names the
 * tag and key, parse adds the line number and load adds the file.
 */
#include "BmFont.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fonts {

namespace {

// Splits one descriptor line into its tag and key=value pairs; values may be quoted.
struct Line {
    std::string tag;
    // A key repeated on one line keeps its last value.
    std::map<std::string, std::string> values;
};

Line splitLine(const std::string& text) {
    Line line;
    size_t i = 0, n = text.size();
    // A carriage return counts as space, since std::getline leaves it at the end of each line of a
    // file with Windows line endings.
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') line.tag += text[i++];
    while (true) {
        skipSpace();
        if (i >= n) break;
        std::string key;
        while (i < n && text[i] != '=' && text[i] != ' ') key += text[i++];
        // The equals sign must touch the key: "id =3" stops at the space and is rejected.
        if (i >= n || text[i] != '=') throw std::invalid_argument("expected key=value near \"" + key + "\"");
        ++i;
        std::string value;
        // Quotes let a value hold spaces. The next quote ends it, as there are no escape
        // sequences.
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"') value += text[i++];
            if (i >= n) throw std::invalid_argument("unterminated quote");
            ++i;
        } else {
            while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') value += text[i++];
        }
        line.values[key] = value;
    }
    return line;
}

int toInt(const Line& line, const std::string& key) {
    auto it = line.values.find(key);
    if (it == line.values.end()) throw std::invalid_argument(line.tag + ": missing " + key);
    size_t used = 0;
    int v = std::stoi(it->second, &used);
    // std::stoi stops at the first character it cannot use, so "12px" would pass as 12; comparing
    // the consumed length rejects it. Text without a number, or a number too big for an int, makes
    // std::stoi itself throw.
    if (used != it->second.size()) throw std::invalid_argument(line.tag + ": bad number for " + key);
    return v;
}

}  // namespace

// Characters and kerning pairs come from ordered maps, so equal fonts give identical text, sorted
// by code point.
std::string BmFont::toText() const {
    std::ostringstream out;
    out << "info face=\"" << face << "\" size=" << size
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=0,0 "
           "outline="
        << outline << "\n";
    out << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << scaleW
        << " scaleH=" << scaleH << " pages=" << pages.size()
        << " packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    // The page id is the index in the vector, the same number that a character's page field holds.
    for (size_t i = 0; i < pages.size(); ++i) out << "page id=" << i << " file=\"" << pages[i] << "\"\n";
    out << "chars count=" << chars.size() << "\n";
    for (const auto& [id, c] : chars) {
        // The id is written as a decimal number: U+00E9 becomes id=233.
        out << "char id=" << static_cast<uint32_t>(id) << " x=" << c.x << " y=" << c.y << " width=" << c.width
            << " height=" << c.height << " xoffset=" << c.xoffset << " yoffset=" << c.yoffset
            << " xadvance=" << c.xadvance << " page=" << c.page << " chnl=15\n";
    }
    out << "kernings count=" << kernings.size() << "\n";
    for (const auto& [pair, amount] : kernings)
        out << "kerning first=" << static_cast<uint32_t>(pair.first)
            << " second=" << static_cast<uint32_t>(pair.second) << " amount=" << amount << "\n";
    return out.str();
}

BmFont BmFont::parse(const std::string& text) {
    BmFont font;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool sawInfo = false, sawCommon = false;
    // Stays 0 until the common line is read, so a page or char line before it fails its range
    // check.
    int pageCount = 0;
    try {
        while (std::getline(in, raw)) {
            ++lineNo;
            Line line = splitLine(raw);
            if (line.tag.empty()) continue;
            if (line.tag == "info") {
                sawInfo = true;
                // Indexing the map gives an empty face name when the key is absent, whereas a
                // missing size throws.
                font.face = line.values["face"];
                font.size = toInt(line, "size");
                if (line.values.count("outline")) font.outline = toInt(line, "outline");
            } else if (line.tag == "common") {
                sawCommon = true;
                font.lineHeight = toInt(line, "lineHeight");
                font.base = toInt(line, "base");
                font.scaleW = toInt(line, "scaleW");
                font.scaleH = toInt(line, "scaleH");
                pageCount = toInt(line, "pages");
                // Checked before the resize, so a wild number in the file cannot cause a huge
                // allocation or a negative size.
                if (pageCount < 1 || pageCount > 64) throw std::invalid_argument("bad page count");
                font.pages.resize(static_cast<size_t>(pageCount));
            } else if (line.tag == "page") {
                int id = toInt(line, "id");
                if (id < 0 || id >= pageCount) throw std::invalid_argument("page id out of range");
                // A missing file key stores an empty name here, which the check after the loop
                // catches along with pages that were never described.
                font.pages[static_cast<size_t>(id)] = line.values["file"];
            } else if (line.tag == "char") {
                BmChar c;
                int id = toInt(line, "id");
                // Tested while still signed: a negative id would turn into a huge code point in
                // the cast.
                if (id < 0 || id > 0x10FFFF) throw std::invalid_argument("char id out of range");
                c.id = static_cast<char32_t>(id);
                c.x = toInt(line, "x");
                c.y = toInt(line, "y");
                c.width = toInt(line, "width");
                c.height = toInt(line, "height");
                c.xoffset = toInt(line, "xoffset");
                c.yoffset = toInt(line, "yoffset");
                c.xadvance = toInt(line, "xadvance");
                c.page = toInt(line, "page");
                if (c.page < 0 || c.page >= pageCount) throw std::invalid_argument("char page out of range");
                // A repeated id replaces the earlier character.
                font.chars[c.id] = c;
            } else if (line.tag == "kerning") {
                int a = toInt(line, "first"), b = toInt(line, "second");
                font.kernings[{static_cast<char32_t>(a), static_cast<char32_t>(b)}] = toInt(line, "amount");
            }
            // "chars" and "kernings" only announce counts.
        }
        // These checks need the whole text, so their errors carry the number of the last line
        // read.
        if (!sawInfo || !sawCommon) throw std::invalid_argument("missing info or common line");
        for (const auto& p : font.pages)
            if (p.empty()) throw std::invalid_argument("a page has no file");
    } catch (const std::exception& e) {
        throw std::runtime_error("line " + std::to_string(lineNo) + ": " + e.what());
    }
    return font;
}

BmFont BmFont::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return parse(text.str());
    } catch (const std::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

}  // namespace fonts
