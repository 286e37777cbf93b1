// Checks the baked fonts of the built application directory: every font at both scales parses,
// its pages exist and hold its glyphs, it covers every character of the Latin-script texts, and it
// holds nothing else than those and printable ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "BakeConfig.h"
#include "BmFont.h"
#include "PngFile.h"

namespace fs = std::filesystem;
using fonts::BmFont;

namespace {

const char* const FONT_NAMES[] = {"simplyfont_title", "simply_font", "mini"};
// Kept as text because the value is also part of the directory name: "0.5" leads to fonts/0.5x.
const char* const SCALES[] = {"1", "0.5"};

fs::path fontsDir(const std::string& scale) {
    return fs::path(MUNDORA_BUILD_DIR) / "fonts" / (scale + "x");
}

// Gathers the characters of all string values, however deeply nested. Iterating over a JSON object
// yields its values, so keys are not collected; numbers, booleans and nulls add nothing.
void collect(const nlohmann::json& j, std::set<char32_t>& out) {
    if (j.is_string()) {
        // Control characters such as line breaks are dropped, since no glyph is wanted for them.
        for (char32_t c : fonts::decodeUtf8(j.get<std::string>()))
            if (c >= 0x20) out.insert(c);
    } else if (j.is_structured()) {
        for (const auto& v : j) collect(v, out);
    }
}

// Characters of the tables and geography names of these languages that exist in the tree now.
std::set<char32_t> textCharacters(std::vector<std::string>& files,
                                  std::initializer_list<const char*> languages = {"en", "es", "fr", "pt"}) {
    std::set<char32_t> chars;
    fs::path i18n = fs::path(MUNDORA_SOURCE_DIR) / "assets" / "i18n";
    std::vector<fs::path> paths;
    for (const char* lang : languages) {
        paths.push_back(i18n / (std::string(lang) + ".json"));
        // The geography folder is optional. Its files are chosen by their ending, such as
        // ".en.json", and the leading dot stops a longer word that merely ends in "en" from
        // matching.
        if (fs::is_directory(i18n / "geo"))
            for (const auto& e : fs::directory_iterator(i18n / "geo"))
                if (e.path().filename().string().ends_with(std::string(".") + lang + ".json"))
                    paths.push_back(e.path());
    }
    for (const auto& p : paths) {
        // A missing table is passed over instead of failing, so the names of the files actually
        // read go back to the caller, which prints their number when a check fails.
        if (!fs::exists(p)) continue;
        std::ifstream in(p);
        collect(nlohmann::json::parse(in), chars);
        files.push_back(p.filename().string());
    }
    return chars;
}

// Spaces, the soft hyphen and zero-width characters. They are exempt from the test for visible
// pixels, but not from those for position and advance.
bool isBlank(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0xAD || (c >= 0x2000 && c <= 0x200B) || c == 0x202F;
}

std::string hex(char32_t c) {
    // Room enough for "U+", eight hex digits and the end mark. Shorter values are filled up to
    // four digits, so é gives U+00E9.
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace

class FontContentTest : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(FontContentTest, DescriptorParsesAndItsGlyphsLieOnItsPage) {
    auto [name, scale] = GetParam();
    BmFont font = BmFont::load(fontsDir(scale) / (std::string(name) + ".fnt"));
    EXPECT_EQ(font.face, name);
    ASSERT_FALSE(font.pages.empty());
    std::vector<fonts::Image> pages;
    for (const auto& file : font.pages) {
        // The loader finds a font's pages among the textures by base name: "<face>_<n>".
        EXPECT_EQ(file.rfind(std::string(name) + "_", 0), 0u) << file;
        // Read in the order of the descriptor, so a character's page number can index this list
        // directly.
        pages.push_back(fonts::PngFile::read(fontsDir(scale) / file));
        EXPECT_LE(pages.back().width, font.scaleW);
        EXPECT_LE(pages.back().height, font.scaleH);
    }
    EXPECT_GT(font.lineHeight, font.size / 2);
    EXPECT_GE(font.lineHeight, font.base);
    for (const auto& [id, c] : font.chars) {
        // These two must stop the test, because the page number is used as an index right after
        // them.
        ASSERT_GE(c.page, 0) << hex(id);
        ASSERT_LT(static_cast<size_t>(c.page), pages.size()) << hex(id);
        const fonts::Image& page = pages[static_cast<size_t>(c.page)];
        ASSERT_GE(c.x, 0) << hex(id);
        ASSERT_GE(c.y, 0) << hex(id);
        ASSERT_LE(c.x + c.width, page.width) << hex(id);
        ASSERT_LE(c.y + c.height, page.height) << hex(id);
        EXPECT_GT(c.xadvance, 0) << hex(id) << " would pile up on the next letter";
        if (isBlank(id)) continue;
        // A drawn letter has visible pixels inside its own rectangle.
        int visible = 0;
        // Byte 3 of a pixel is its alpha. Only pixels more than half opaque count, so a faint edge
        // or shadow alone does not pass as a letter.
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) visible += page.at(x, y)[3] > 128;
        EXPECT_GT(visible, 0) << hex(id) << " is empty";
    }
}

TEST_P(FontContentTest, CoversEveryLetterOfTheLatinScriptTexts) {
    auto [name, scale] = GetParam();
    BmFont font = BmFont::load(fontsDir(scale) / (std::string(name) + ".fnt"));
    std::vector<std::string> files;
    std::set<char32_t> wanted = textCharacters(files);
    // Printable ASCII is wanted even where no text uses it.
    for (char32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
    std::string missing;
    // All gaps are collected first, so one failure lists every missing character.
    for (char32_t c : wanted)
        if (!font.chars.count(c)) missing += " " + hex(c);
    EXPECT_TRUE(missing.empty()) << name << " at " << scale << "x lacks" << missing
                                 << " (texts read: " << files.size() << " files)";
}

TEST_P(FontContentTest, HoldsOnlyAsciiAndTheCharactersOfTheFiveTables) {
    auto [name, scale] = GetParam();
    BmFont font = BmFont::load(fontsDir(scale) / (std::string(name) + ".fnt"));
    std::vector<std::string> files;
    // Chinese is read here but not in the coverage test: a font need not cover that table, yet a
    // character written only there may be baked if a face has it.
    std::set<char32_t> used = textCharacters(files, {"en", "es", "fr", "pt", "zh"});
    std::string extra;
    for (const auto& [id, c] : font.chars)
        if (!(id >= 0x20 && id < 0x7F) && !used.count(id)) extra += " " + hex(id);
    EXPECT_TRUE(extra.empty()) << name << " at " << scale << "x bakes what no text writes:" << extra;
}

INSTANTIATE_TEST_SUITE_P(AllFonts, FontContentTest,
                         ::testing::Combine(::testing::ValuesIn(FONT_NAMES), ::testing::ValuesIn(SCALES)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "mini"
                             // at "0.5" becomes "mini_0_5x".
                             std::string s =
                                 std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param) + "x";
                             for (char& c : s)
                                 if (c == '.') c = '_';
                             return s;
                         });

TEST(FontContent, HalfScaleIsTheSameFontAtHalfThePixels) {
    for (const char* name : FONT_NAMES) {
        BmFont full = BmFont::load(fontsDir("1") / (std::string(name) + ".fnt"));
        BmFont half = BmFont::load(fontsDir("0.5") / (std::string(name) + ".fnt"));
        // Doubling a rounded half can miss by one: a size of 45 becomes 22 or 23, which doubles to
        // 44 or 46.
        EXPECT_NEAR(half.size * 2, full.size, 1) << name;
        EXPECT_NEAR(half.lineHeight * 2, full.lineHeight, 2) << name;
        EXPECT_EQ(half.chars.size(), full.chars.size()) << name;
        // Whole texts keep their logical width within rounding of a pixel or so per letter.
        const char32_t* sample = U"Géographie";
        // Rounding a half-scale advance can be off by 0.5, which doubles to 1, and the full-scale
        // one by another 0.5. That is 1.5 per letter, or 15 for the ten letters of the sample.
        int wFull = 0, wHalf = 0, n = 0;
        for (const char32_t* p = sample; *p; ++p, ++n) {
            wFull += full.chars.at(*p).xadvance;
            wHalf += half.chars.at(*p).xadvance;
        }
        EXPECT_NEAR(wHalf * 2, wFull, n * 1.5) << name;
    }
}
