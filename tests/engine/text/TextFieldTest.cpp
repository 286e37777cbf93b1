/*
 * Checks text layout, drawing, shadow defaults, glyph lookup and UTF-8 conversion without a
 * window. The layout tests use a made-up bitmap font with round measures, so each expected size
 * can be worked out by hand. That font sits in a registry shared by the process from suite set-up
 * to tear-down, and the fields find it by name. The system font tests instead depend on a font
 * installed on the machine, and drawing is judged by the triangles a NullRenderer counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/display/DropShadowFilter.h"
#include "engine/display/RenderSupport.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/SystemFont.h"
#include "engine/text/TextField.h"

using namespace engine;

namespace {

// A bitmap font baked at 20: every letter and digit 10 wide (advance 10), lines 20 high; 'W' is 20.
class TextFieldTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BitmapFontData data;
        data.face = "testfont";
        data.size = 20;
        data.lineHeight = 20;
        data.base = 16;
        data.pages = {"testfont.png"};
        std::string chars = "ABCDEFGHIJKLMNOPQRSTUVXYZabcdefghijklmnopqrstuvwxyz0123456789!?.,'\xC3\xA9";
        int x = 0;
        for (char32_t c : utf8Decode(chars)) {
            // Places on the page repeat after 25 glyphs (200 / 8), which does no harm: the page is
            // plain white and these tests measure only layout and triangle counts.
            data.glyphs[c] = BitmapGlyph{static_cast<std::uint32_t>(c), x % 200, 0, 8, 16, 1, 2, 10, 0};
            x += 8;
        }
        // 'W' is left out of the string above and gets its own entry, twice as wide, so a test can
        // tell real advances from a count of letters.
        data.glyphs['W'] = BitmapGlyph{'W', 0, 20, 18, 16, 1, 2, 20, 0};
        // The space has an advance but no area: it moves the following text and draws nothing.
        data.glyphs[' '] = BitmapGlyph{' ', 0, 0, 0, 0, 0, 0, 10, 0};
        // The key holds the left character in the upper 32 bits and the right one in the lower, so
        // the pair is ordered: this entry is for "AV", not "VA".
        data.kernings[(std::uint64_t('A') << 32) | 'V'] = -2;
        std::vector<std::uint8_t> white(256 * 64 * 4, 255);
        auto page = Texture::fromPixels(white.data(), 256, 64);
        BitmapFont::registerFont(
            "testfont", std::make_shared<BitmapFont>(data, std::vector<std::shared_ptr<Texture>>{page}));
    }
    static void TearDownTestSuite() { BitmapFont::unregisterFont("testfont"); }

    static TextFormat font(float size, HAlign h = HAlign::Center, VAlign v = VAlign::Center) {
        return TextFormat{.font = "testfont", .size = size, .color = 0xFFFFFF, .hAlign = h, .vAlign = v};
    }
};

TEST_F(TextFieldTest, WrapsAtSpacesAndLineBreaks) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // The space at a break stays at the end of its line but does not count towards the width: "abc
    // def " would be 80 wide and still fits in 70. At 45, four letters take 40 and a fifth would
    // need 50. CR LF is one break, and an empty paragraph or an empty text still gives one line.
    const Case cases[] = {
        {"abc def ghi", 70, {"abc def ", "ghi"}},  // "abc def" is 70 wide: fits exactly
        {"abc def ghi", 69, {"abc ", "def ", "ghi"}},
        {"one\ntwo three", 1000, {"one", "two three"}},
        {"line\r\nbreaks\n\nkept", 1000, {"line", "breaks", "", "kept"}},
        {"abcdefghij", 45, {"abcd", "efgh", "ij"}},  // a word longer than the box is cut
        {"", 100, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextField tf(c.width, 500, c.text, font(20));
        EXPECT_EQ(tf.lines(), c.lines);
    }
}

TEST_F(TextFieldTest, AlignsInTheBoxAndScalesWithTheFontSize) {
    struct Case {
        HAlign h;
        VAlign v;
        float x, y;
    };
    // "AB CD" at size 40 (scale 2): 100 wide, one line 40 high, in a 300 x 100 box.
    const Case cases[] = {{HAlign::Left, VAlign::Top, 0, 0},
                          {HAlign::Center, VAlign::Center, 100, 30},
                          {HAlign::Right, VAlign::Bottom, 200, 60}};
    // Centred, the free space is halved: (300 - 100) / 2 = 100 across and (100 - 40) / 2 = 30
    // down. Right and bottom take all of it, 200 and 60.
    for (const auto& c : cases) {
        TextField tf(300, 100, "AB CD", font(40, c.h, c.v));
        auto b = tf.textBounds();
        EXPECT_FLOAT_EQ(b.x, c.x);
        EXPECT_FLOAT_EQ(b.y, c.y);
        EXPECT_FLOAT_EQ(b.width, 100);
        EXPECT_FLOAT_EQ(b.height, 40);
    }
    // Kerning narrows "AV".
    TextField kerned(300, 100, "AV", font(20));
    // Two advances of 10 less the kerning of 2.
    EXPECT_FLOAT_EQ(kerned.textBounds().width, 18);
}

TEST_F(TextFieldTest, AutoSizeFollowsTheText) {
    struct Case {
        AutoSize mode;
        float width, height;
    };
    const std::string text = "abc def\nW";  // lines of 70 and 20 at size 20
    const Case cases[] = {{AutoSize::None, 50, 300},
                          {AutoSize::Horizontal, 70, 300},  // no wrapping: the widest paragraph
                          {AutoSize::Vertical, 50, 60},     // wrapped at 50: "abc ", "def ", "W"
                          {AutoSize::Both, 70, 40}};
    for (const auto& c : cases) {
        TextField tf(50, 300, text, font(20));
        tf.setAutoSize(c.mode);
        EXPECT_FLOAT_EQ(tf.fieldWidth(), c.width) << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(tf.fieldHeight(), c.height) << static_cast<int>(c.mode);
        // The bounds follow the field's box, not its letters: with no auto-size the widest wrapped
        // line is 30, yet the width stays 50.
        EXPECT_FLOAT_EQ(tf.getBounds(&tf).width, c.width);
    }
}

TEST_F(TextFieldTest, AutoScaleShrinksALongWordToFitWithoutCuttingIt) {
    // 30 letters at size 100 are 1500 wide: the alert field of 500 x 200 shrinks them to size 33.
    TextField tf(500, 200, "Supercalifragilisticexpialidoc", font(100));
    tf.setAutoScale(true);
    // A letter is half the font size wide, so 30 letters take 15 times the size: 495 at 33, but
    // 510 at 34, which is over 500.
    EXPECT_FLOAT_EQ(tf.effectiveFontSize(), 33);
    EXPECT_EQ(tf.lines().size(), 1u);
    EXPECT_LE(tf.textBounds().width, 500);
    // Several words wrap first and shrink only as much as the height needs.
    TextField words(500, 200, "abc def ghi jkl mno pqr stu vwx", font(100));
    words.setAutoScale(true);
    EXPECT_LE(words.textBounds().height, 200);
    EXPECT_LE(words.textBounds().width, 500);
    EXPECT_GT(words.lines().size(), 1u);
    // On a single line these 31 characters would be 511.5 wide at size 33, so a larger size is
    // possible only by wrapping. By the font's measures 66 still fits, as two lines of 15
    // characters, 495 wide and 132 high; 67 would need three lines, 201 high.
    EXPECT_GT(words.effectiveFontSize(), 33);
    // A text that fits keeps its size.
    TextField small(500, 200, "GO!", font(100));
    small.setAutoScale(true);
    // At 100 the text is 150 by 100, so there is room to spare, but auto-scale does not enlarge
    // it.
    EXPECT_FLOAT_EQ(small.effectiveFontSize(), 100);
}

TEST_F(TextFieldTest, DrawsOneQuadPerVisibleGlyph) {
    NullRenderer renderer(1024, 768);
    TextField tf(300, 100, "AB C\n\xC3\xA9", font(20));  // 4 glyphs; the space and break draw nothing
    RenderSupport support(renderer, Matrix{});
    renderer.stats() = {};
    support.renderRoot(tf);
    // Ends the open batch before the counters are read, so that quads still gathered in it are
    // counted.
    support.finishBatch();
    EXPECT_EQ(renderer.stats().triangles, 8);
}

TEST_F(TextFieldTest, DropShadowReplacesTheEarlierOne) {
    TextField tf(100, 50, "zh", font(20));
    tf.setDropShadow();
    auto first = std::dynamic_pointer_cast<DropShadowFilter>(tf.filter());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->options().color, 0x000000u);
    EXPECT_FLOAT_EQ(first->options().alpha, 1);
    EXPECT_FLOAT_EQ(first->options().distance, 0);
    EXPECT_FLOAT_EQ(first->options().strength, 1.5f);
    EXPECT_FLOAT_EQ(first->options().blurX, 6);
    EXPECT_FLOAT_EQ(first->options().blurY, 6);
    // Only blurX is given here; options left out keep their defaults.
    tf.setDropShadow(DropShadowOptions{.blurX = 2});
    auto second = std::dynamic_pointer_cast<DropShadowFilter>(tf.filter());
    // Comparing addresses is sound because first still owns the old filter, so its memory cannot
    // have been reused for the new one.
    EXPECT_NE(second, first);
    EXPECT_FLOAT_EQ(second->options().blurX, 2);
}

TEST_F(TextFieldTest, MissingGlyphsAreReported) {
    EXPECT_EQ(TextField::missingGlyphs("Caf\xC3\xA9 ok!", "testfont"), U"");
    // Each missing character is listed once, in order of first appearance: the ideograph that
    // comes again at the end is not repeated, and the spaces are in the font.
    EXPECT_EQ(TextField::missingGlyphs("\xC3\xA7\xC3\xA3 \xE4\xB8\xAD\xE6\x96\x87 \xE4\xB8\xAD", "testfont"),
              U"\u00E7\u00E3\u4E2D\u6587");
}

TEST(SystemFontTest, ChineseUiFamilyResolvesToAnInstalledCjkFont) {
    auto font = SystemFont::get("Heiti SC Medium");
    ASSERT_TRUE(font);
    const std::string chinese =
        "\xE5\x87\x86\xE5\xA4\x87\xE5\xA5\xBD\xE4\xBA\x86\xE5\x90\x97\xEF\xBC\x9F";  // 准备好了吗？
    EXPECT_EQ(TextField::missingGlyphs(chinese, "Heiti SC Medium"), U"") << font->path();
    // The same face also covers the Latin texts with their accents.
    EXPECT_EQ(TextField::missingGlyphs("\xC3\x80 bient\xC3\xB4t, \xC2\xA1Vamos! S\xC3\xA3o Paulo \xC3\xA7",
                                       "Heiti SC Medium"),
              U"");
    TextField tf(500, 200, chinese, TextFormat{.font = "Heiti SC Medium", .size = 40, .color = 0xFFFFFF});
    EXPECT_TRUE(tf.usesSystemFont());
    // At one em each, six characters of size 40 come to 240; the upper limit leaves one unit for
    // rounding.
    EXPECT_GT(tf.textBounds().width, 40 * 5);  // six full-width characters
    EXPECT_LE(tf.textBounds().width, 40 * 6 + 1);
    NullRenderer renderer(1024, 768);
    RenderSupport support(renderer, Matrix{});
    renderer.stats() = {};
    support.renderRoot(tf);
    support.finishBatch();
    EXPECT_EQ(renderer.stats().triangles, 2) << "one textured quad for the whole text";
}

TEST(SystemFontTest, ChineseWrapsBetweenCharacters) {
    const std::string text =
        "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87";  // 6 ideographs
    TextField tf(100, 400, text, TextFormat{.font = "Heiti SC Medium", .size = 40});
    // Two characters of 40 fit in 100 and a third would need 120, so six make three lines, though
    // the text has no space to break at.
    EXPECT_EQ(tf.lines().size(), 3u);
}

TEST(Utf8Test, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(utf8Decode("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), U"a\u00E9\u4E2D\U0001F600");
    // A sequence cut short gives one replacement character. In the next two cases every byte is
    // replaced on its own, so two bad bytes give two and three give three.
    EXPECT_EQ(utf8Decode("\xC3"), U"\uFFFD");
    EXPECT_EQ(utf8Decode("\xC0\xAF"), U"\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(utf8Decode("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
    EXPECT_EQ(utf8Encode(U"a\u00E9\u4E2D\U0001F600"), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

}  // namespace
