/*
 * Bakes small fonts from real font faces in memory and checks glyph placement, outline, kerning,
 * face fallback, page splitting and the files written, then tests the packer and the configuration
 * reader on their own. The baking tests start from the same small configuration, and many change a
 * field before calling bake. Bad faces and configurations must throw std::runtime_error with the
 * culprit in the message. Tests that write files put them under the temporary directory with the
 * process id in the name, which keeps parallel runs apart.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "BakeConfig.h"
#include "FontBaker.h"
#include "FontPreview.h"
#include "SkylinePacker.h"

namespace fs = std::filesystem;
using namespace fonts;

namespace {

fs::path face(const char* name) {
    return fs::path(MUNDORA_SOURCE_DIR) / "assets" / "fonts" / name;
}

BakeConfig smallConfig() {
    BakeConfig config;
    // Both ends of a range belong to it, so é is a range of one and the set holds 1 + 26 + 26 + 1
    // = 54 characters.
    config.required = {{U' ', U' '}, {U'A', U'Z'}, {U'a', U'z'}, {U'é', U'é'}};
    FontSpec spec;
    spec.name = "test_font";
    // The order matters: the second face fills in what the first lacks, and faceOfChar reports
    // positions in this list.
    spec.faces = {face("nunito-latin-800-normal.woff"), face("nunito-latin-ext-800-normal.woff")};
    spec.size = 40;
    spec.outline = 4;
    spec.spacing = 3;
    spec.shadowY = 3;
    spec.shadowOpacity = 0.3;
    spec.fillTop = spec.fillBottom = {255, 255, 255, 255};
    spec.outlineColour = {0x2B, 0x2A, 0x4C, 255};
    spec.padding = 2;
    config.fonts = {spec};
    return config;
}

struct Rect {
    int x, y, w, h;
};

// Right and bottom edges are exclusive, so rectangles that only touch do not overlap: with x 0 and
// w 10 against x 10, the test 10 < 10 fails.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

TEST(FontBaker, GlyphsNeverShareTheirPadding) {
    BakeConfig config = smallConfig();
    for (double scale : {1.0, 0.5}) {
        BakedFont baked = FontBaker::bake(config, config.fonts[0], scale);
        std::vector<Rect> rects;
        // Growing each rectangle by one pixel on all sides demands two clear pixels between
        // neighbours: a glyph at x 10 with width 5 covers 9 to 16, so the next one in its row may
        // start at 17 at the earliest. Page numbers are not compared, so the set is expected to
        // fit on one page. Blanks have no width and take no room.
        for (const auto& [id, c] : baked.descriptor.chars)
            if (c.width > 0) rects.push_back({c.x - 1, c.y - 1, c.width + 2, c.height + 2});
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                ASSERT_FALSE(overlap(rects[i], rects[j]))
                    << "glyphs " << i << " and " << j << " at scale " << scale;
    }
}

TEST(FontBaker, LettersAreWhiteInsideWithTheInkOutlineAround) {
    BakeConfig config = smallConfig();
    BakedFont baked = FontBaker::bake(config, config.fonts[0], 1.0);
    const BmChar& l = baked.descriptor.chars.at(U'l');
    // Across the middle row of an "l": transparent, ink, white, ink, transparent.
    int y = l.y + l.height / 2;
    std::string seen;
    for (int x = l.x; x < l.x + l.width; ++x) {
        const uint8_t* p = baked.pages.at(static_cast<size_t>(l.page)).at(x, y);
        // The order of the tests matters: alpha comes first because the colour of a nearly clear
        // pixel says nothing. Ink is recognised by its red channel, which is 0x2B = 43 in the
        // configured outline and so below 80. What fits no class is an anti-aliased step.
        char kind = p[3] < 40                                                ? '.'
                    : (p[0] > 230 && p[1] > 230 && p[2] > 230 && p[3] > 230) ? 'W'
                    : p[0] < 80                                              ? 'I'
                                                                             : '~';
        // Only a change of class is noted, so the string does not depend on how many pixels wide
        // the stem is.
        if (seen.empty() || seen.back() != kind) seen += kind;
    }
    // Anti-aliased steps between the solid runs are allowed; the clear margins are trimmed.
    std::string solid;
    // Runs are merged again once the steps are dropped, since two runs of one class may now be
    // neighbours. A row seen as ".~I~W~I~." becomes ".IWI." here and "IWI" after the trimming.
    for (char c : seen)
        if (c != '~' && (solid.empty() || solid.back() != c)) solid += c;
    while (!solid.empty() && solid.front() == '.') solid.erase(0, 1);
    while (!solid.empty() && solid.back() == '.') solid.pop_back();
    EXPECT_EQ(solid, "IWI") << "row classes: " << seen;
}

TEST(FontBaker, MissingRequiredCharacterIsNamed) {
    BakeConfig config = smallConfig();
    config.required.push_back({0x4E2D, 0x4E2D});  // a Chinese character: no Latin face has it
    try {
        FontBaker::bake(config, config.fonts[0], 1.0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("U+4E2D"), std::string::npos) << e.what();
    }
}

TEST(FontBaker, UnreadableFacesAreNamed) {
    fs::path corrupt = fs::temp_directory_path() / ("corrupt_" + std::to_string(::getpid()) + ".woff");
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // bake opens the file. The text starts with the WOFF signature, so looking at the signature
    // alone would not reject it.
    std::ofstream(corrupt) << "wOFF but nothing of a font after it";
    for (const fs::path& bad : {corrupt, fs::path("/nonexistent/face.ttf")}) {
        BakeConfig config = smallConfig();
        // Added behind the two good faces, which already cover all required characters: an
        // unreadable face is an error even when nothing is needed from it.
        config.fonts[0].faces.push_back(bad);
        try {
            FontBaker::bake(config, config.fonts[0], 1.0);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
        }
    }
    fs::remove(corrupt);
}

TEST(FontBaker, FallbackFaceFillsWhatTheFirstLacks) {
    BakeConfig config = smallConfig();
    config.required.push_back({0x141, 0x142});  // Ł ł are only in the latin-ext subset
    BakedFont baked = FontBaker::bake(config, config.fonts[0], 1.0);
    EXPECT_EQ(baked.faceOfChar.at(U'a'), 0);
    EXPECT_EQ(baked.faceOfChar.at(0x142), 1);
}

TEST(FontBaker, KerningTightensTheClassicPairs) {
    BakeConfig config = smallConfig();
    BakedFont baked = FontBaker::bake(config, config.fonts[0], 1.0);
    const auto& k = baked.descriptor.kernings;
    ASSERT_TRUE(k.count({U'A', U'V'})) << "no kerning read from the face";
    EXPECT_LT(k.at({U'A', U'V'}), 0);
    // The width of the pair without kerning. The measured text must be narrower, which shows that
    // the pair's negative kerning is applied and not just stored.
    int plain = baked.descriptor.chars.at(U'A').xadvance + baked.descriptor.chars.at(U'V').xadvance;
    EXPECT_LT(FontPreview::measure(baked.descriptor, U"AV"), plain);
}

TEST(FontBaker, WritesDescriptorAndPageThatReadBack) {
    BakeConfig config = smallConfig();
    BakedFont baked = FontBaker::bake(config, config.fonts[0], 0.5);
    fs::path dir = fs::temp_directory_path() / ("fontbaker_" + std::to_string(::getpid()));
    FontBaker::write(baked, dir);
    BmFont back = BmFont::load(dir / "test_font.fnt");
    EXPECT_EQ(back.chars.size(), baked.descriptor.chars.size());
    // The descriptor holds the scaled size: 40 at scale 0.5 is 20.
    EXPECT_EQ(back.size, 20);
    ASSERT_EQ(back.pages.size(), baked.pages.size());
    for (size_t p = 0; p < back.pages.size(); ++p) {
        Image page = PngFile::read(dir / back.pages[p]);
        EXPECT_LE(page.width, back.scaleW);
        EXPECT_LE(page.height, back.scaleH);
        // PNG is lossless, so the pixels must come back exactly equal, not just close.
        EXPECT_EQ(page.pixels, baked.pages[p].pixels);
    }
    fs::remove_all(dir);
}

// Every drawn glyph lies inside its own page, with its padding clear of every other glyph there.
void expectPacked(const BakedFont& baked, int padding) {
    // In a helper a failed ASSERT only leaves the helper, and the calling test goes on. The macro
    // also needs a function returning void.
    ASSERT_EQ(baked.descriptor.pages.size(), baked.pages.size());
    // Kept per page, because glyphs on different pages may have the same coordinates.
    std::map<int, std::vector<Rect>> byPage;
    for (const auto& [id, c] : baked.descriptor.chars) {
        if (c.width == 0) continue;
        ASSERT_GE(c.page, 0);
        ASSERT_LT(static_cast<size_t>(c.page), baked.pages.size());
        const Image& page = baked.pages[static_cast<size_t>(c.page)];
        // The left and top page edges need the padding as well, while the right and bottom edges
        // below only have to contain the glyph itself.
        ASSERT_GE(c.x, padding);
        ASSERT_GE(c.y, padding);
        ASSERT_LE(c.x + c.width, page.width);
        ASSERT_LE(c.y + c.height, page.height);
        // Padding is added on the right and below only, which is enough to keep that gap between
        // two glyphs. With padding 2, a glyph at x 2 and 10 wide claims 2 to 14, so a neighbour
        // may start at 14 and pixels 12 and 13 stay clear.
        Rect r{c.x, c.y, c.width + padding, c.height + padding};
        for (const Rect& o : byPage[c.page])
            ASSERT_FALSE(overlap(o, r)) << "U+" << std::hex << static_cast<unsigned>(c.id);
        byPage[c.page].push_back(r);
    }
}

TEST(FontBaker, PagesAreSizedToTheirGlyphs) {
    BakeConfig config = smallConfig();
    const int pad = config.fonts[0].padding;
    BakedFont baked = FontBaker::bake(config, config.fonts[0], 1.0);
    ASSERT_EQ(baked.pages.size(), 1u);
    expectPacked(baked, pad);
    long long glyphArea = 0;
    // Each glyph counts with one padding per axis, as the packing needs: 20 by 30 pixels with
    // padding 2 count as 22 * 32 = 704. The page may exceed the sum by at most 35 percent.
    for (const auto& [id, c] : baked.descriptor.chars)
        glyphArea += static_cast<long long>(c.width + pad) * (c.height + pad);
    const Image& page = baked.pages[0];
    // A power-of-two page holds a third to a half of nothing; a tight one little more than the gaps
    // between glyphs of different heights.
    EXPECT_LT(static_cast<double>(page.width) * page.height, 1.35 * static_cast<double>(glyphArea))
        << page.width << "x" << page.height << " for " << glyphArea << " pixels of glyphs";
}

TEST(FontBaker, GlyphsThatOutgrowAPageGoOnMorePages) {
    BakeConfig config = smallConfig();
    // Small enough to force at least three pages out of the same characters that fit on one page
    // by default.
    config.fonts[0].maxPageSize = 128;
    BakedFont baked = FontBaker::bake(config, config.fonts[0], 1.0);
    EXPECT_GT(baked.pages.size(), 2u);
    expectPacked(baked, config.fonts[0].padding);
    for (const Image& page : baked.pages) {
        EXPECT_LE(page.width, 128);
        EXPECT_LE(page.height, 128);
    }
    // expectPacked has already shown that the page numbers are in range, so as many different
    // numbers as pages means that each page holds a glyph.
    std::set<int> used;
    for (const auto& [id, c] : baked.descriptor.chars)
        if (c.width > 0) used.insert(c.page);
    EXPECT_EQ(used.size(), baked.pages.size()) << "no page is empty";
    // A glyph larger than the largest page is an error naming it, not an endless loop.
    config.fonts[0].maxPageSize = 40;
    try {
        FontBaker::bake(config, config.fonts[0], 1.0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("larger than a page"), std::string::npos) << e.what();
    }
}

TEST(FontBaker, BakesTheCharactersOfTheTextsThatAFaceHas) {
    fs::path dir = fs::temp_directory_path() / ("fonttexts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The letters to find sit in a plain value and in an array inside an object, so the reader has
    // to descend into both. The ß occurs only in a key.
    std::ofstream(dir / "xx.json") << R"({"ßkey": "Ça ñ", "nested": {"k": ["Łódź 中文"]}})";
    BakeConfig config = smallConfig();
    config.texts = {dir / "*.json"};
    BakedFont baked = FontBaker::bake(config, config.fonts[0], 1.0);
    for (char32_t c : std::u32string(U"ÇñŁód"))
        EXPECT_TRUE(baked.descriptor.chars.count(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_FALSE(baked.descriptor.chars.count(U'ß')) << "keys are not texts";
    EXPECT_FALSE(baked.descriptor.chars.count(U'中'));
    // Unlike a required character, one that comes from the texts and is in no face does not stop
    // the bake. It is left out and counted, here 中 and 文.
    EXPECT_EQ(baked.skippedTextCharacters, 2u) << "the Chinese characters are in no Latin face";
    EXPECT_TRUE(baked.skippedOptional.empty());
    fs::remove_all(dir);
}

TEST(FontBaker, WritingFewerPagesRemovesTheOldOnes) {
    BakeConfig config = smallConfig();
    config.fonts[0].maxPageSize = 128;
    fs::path dir = fs::temp_directory_path() / ("fontpages_" + std::to_string(::getpid()));
    BakedFont many = FontBaker::bake(config, config.fonts[0], 1.0);
    FontBaker::write(many, dir);
    // Page names count from 0, so this is the third page. Without it the checks for removed pages
    // below would prove nothing.
    ASSERT_TRUE(fs::exists(dir / FontBaker::pageName("test_font", 2)));
    // Now one page holds everything, and writing to the same directory has to delete the pages
    // left from the first write.
    config.fonts[0].maxPageSize = 2048;
    FontBaker::write(FontBaker::bake(config, config.fonts[0], 1.0), dir);
    EXPECT_TRUE(fs::exists(dir / FontBaker::pageName("test_font", 0)));
    EXPECT_FALSE(fs::exists(dir / FontBaker::pageName("test_font", 1)));
    EXPECT_FALSE(fs::exists(dir / FontBaker::pageName("test_font", 2)));
    fs::remove_all(dir);
}

TEST(SkylinePacker, PlacesInsideWithoutOverlapUntilFull) {
    SkylinePacker packer(128, 128);
    std::vector<Rect> placed;
    unsigned seed = 7;
    for (int i = 0; i < 400; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same sizes on
        // every run. Widths and heights range from 3 to 22; the first step from seed 7 gives 15 by
        // 20.
        seed = seed * 1103515245u + 12345u;
        int w = 3 + static_cast<int>((seed >> 16) % 20), h = 3 + static_cast<int>((seed >> 8) % 20);
        auto p = packer.insert(w, h);
        // A refusal does not end the loop, because a smaller rectangle may still fit after a
        // larger one was turned down.
        if (!p) continue;
        Rect r{p->x, p->y, w, h};
        ASSERT_GE(r.x, 0);
        ASSERT_LE(r.x + w, 128);
        ASSERT_LE(r.y + h, 128);
        for (const auto& o : placed) ASSERT_FALSE(overlap(o, r));
        placed.push_back(r);
    }
    // Guards against a packer that meets the checks above by refusing nearly everything.
    EXPECT_GT(placed.size(), 40u);
    EXPECT_FALSE(packer.insert(129, 1));
}

TEST(BakeConfig, ReadsTheShippedConfiguration) {
    BakeConfig config = BakeConfig::load(fs::path(MUNDORA_SOURCE_DIR) / "assets/fonts/fonts.json");
    for (const char* name : {"simplyfont_title", "simply_font", "mini"}) {
        const FontSpec& f = config.font(name);
        for (const auto& p : f.faces) EXPECT_TRUE(fs::exists(p)) << p;
    }
    // Printable ASCII is always there (numbers and signs a screen composes); the rest is what the
    // five translation tables and the geography names write.
    auto required = config.requiredCodePoints();
    // From 0x20 to 0x7E inclusive: 126 - 32 + 1 = 95.
    EXPECT_EQ(required.size(), 95u);
    EXPECT_EQ(required.front(), U' ');
    EXPECT_EQ(required.back(), U'~');
    auto texts = config.textCodePoints();
    // The binary search relies on textCodePoints returning its characters in ascending order.
    EXPECT_TRUE(std::binary_search(texts.begin(), texts.end(), U'ñ'));
    EXPECT_TRUE(std::binary_search(texts.begin(), texts.end(), U'ç'));
    EXPECT_GE(config.textFiles().size(), 10u);
    // An unknown font name is an error, not an empty font.
    EXPECT_THROW(config.font("nope"), std::runtime_error);
}

TEST(BakeConfig, ErrorsNameTheFile) {
    fs::path dir = fs::temp_directory_path() / ("bakeconfig_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Each case pairs the text of a configuration file with a part of the message it must cause.
    const std::pair<const char*, const char*> cases[] = {
        {"{ not json", "parse"},
        {R"({"charset": {"required": ["0041-0030"]}, "fonts": []})", "reversed range"},
        {R"({"charset": {"required": ["00ZZ"]}, "fonts": []})", "bad code point"},
        {R"({"charset": {"required": []}, "fonts": [{"name": "a", "faces": ["x.ttf"], "size": 20, "outlineColour": "red"}]})",
         "bad colour"},
        {R"({"charset": {"required": []}, "fonts": [{"name": "a", "faces": [], "size": 20}]})",
         "has no face"},
    };
    for (const auto& [text, message] : cases) {
        fs::path file = dir / "fonts.json";
        // The same file is overwritten for each case and closed again before load reads it.
        std::ofstream(file) << text;
        try {
            BakeConfig::load(file);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(file.string()), std::string::npos) << what;
            EXPECT_NE(what.find(message), std::string::npos) << what;
        }
    }
    EXPECT_THROW(BakeConfig::load(dir / "missing.json"), std::runtime_error);
    fs::remove_all(dir);
}

TEST(BakeConfig, DecodesUtf8AndRefusesMalformedBytes) {
    // The four characters take one, two, three and four bytes in UTF-8, so each valid length is
    // decoded once.
    EXPECT_EQ(decodeUtf8("aé’😀"), U"aé’😀");
    // Sequences cut short, a continuation byte on its own, a wrong second byte, a five-byte form
    // and an encoded surrogate: UTF-8 allows none of them.
    for (const char* bad : {"\xC3", "\xE2\x80", "\x80", "\xC3\x28", "\xF8\x88\x80\x80\x80", "\xED\xA0\x80"})
        EXPECT_THROW(decodeUtf8(bad), std::invalid_argument) << bad;
}
