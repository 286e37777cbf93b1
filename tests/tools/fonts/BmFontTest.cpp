/*
 * Checks the BMFont text descriptor in both directions. A font built by hand goes through toText
 * and parse and must come back with the same values, and a descriptor in another writer's style
 * must be read as well. Broken input has to throw std::runtime_error, whose message is matched by
 * substring: the reason, mostly with its line, for text and the path for a file.
 */
#include <gtest/gtest.h>

#include "BmFont.h"

using fonts::BmFont;

TEST(BmFont, TextRoundTripKeepsEverything) {
    BmFont f;
    f.face = "simply_font";
    f.size = 44;
    f.outline = 4;
    f.lineHeight = 60;
    f.base = 47;
    f.scaleW = 512;
    f.scaleH = 256;
    f.pages = {"simply_font_0.png"};
    // Filled by position. For é the checks below expect x 40, height 45, xoffset -1 and xadvance
    // 24, so a changed field order in BmChar shows up here.
    f.chars[U'A'] = {U'A', 3, 4, 30, 40, -2, 7, 28, 0};
    f.chars[U'é'] = {U'é', 40, 4, 25, 45, -1, 2, 24, 0};
    // A space has an empty rectangle but still an advance, and it must survive as the third
    // character.
    f.chars[U' '] = {U' ', 0, 0, 0, 0, 0, 0, 12, 0};
    f.kernings[{U'A', U'V'}] = -3;

    BmFont back = BmFont::parse(f.toText());
    EXPECT_EQ(back.face, f.face);
    EXPECT_EQ(back.size, 44);
    EXPECT_EQ(back.outline, 4);
    EXPECT_EQ(back.lineHeight, 60);
    EXPECT_EQ(back.base, 47);
    EXPECT_EQ(back.scaleW, 512);
    EXPECT_EQ(back.pages, f.pages);
    ASSERT_EQ(back.chars.size(), 3u);
    const auto& e = back.chars.at(U'é');
    EXPECT_EQ(e.x, 40);
    EXPECT_EQ(e.height, 45);
    EXPECT_EQ(e.xoffset, -1);
    EXPECT_EQ(e.xadvance, 24);
    EXPECT_EQ(back.kernings.at({U'A', U'V'}), -3);
}

TEST(BmFont, ReadsDescriptorsWrittenByOtherTools) {
    // Extra keys, CR line ends and blank lines as other BMFont writers produce them.
    BmFont f = BmFont::parse(
        "info face=\"Some Face\" size=-32 bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
        "padding=0,0,0,0 spacing=1,1\r\n"
        "common lineHeight=38 base=30 scaleW=256 scaleH=256 pages=1 packed=0\r\n"
        "\r\n"
        "page id=0 file=\"face_0.png\"\r\n"
        "chars count=1\r\n"
        "char id=65   x=0     y=0     width=20    height=24    xoffset=0     yoffset=6     xadvance=19    "
        "page=0  chnl=15\r\n");
    // The quotes keep a face name with a space in one piece, and the minus sign of the size is
    // kept.
    EXPECT_EQ(f.face, "Some Face");
    EXPECT_EQ(f.size, -32);
    EXPECT_EQ(f.chars.at(U'A').xadvance, 19);
}

TEST(BmFont, MalformedDescriptorsFailWithTheLine) {
    const std::string header =
        "info face=\"x\" size=10\ncommon lineHeight=12 base=10 scaleW=64 scaleH=64 pages=1\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no common line", "info face=\"x\" size=10\n", "missing info or common"},
        {"bad number",
         header + "page id=0 file=\"a.png\"\nchar id=65 x=zz y=0 width=1 height=1 xoffset=0 yoffset=0 "
                  "xadvance=1 page=0\n",
         "line 4"},
        {"page out of range", header + "page id=3 file=\"a.png\"\n", "line 3: page id out of range"},
        {"char on a missing page",
         header + "page id=0 file=\"a.png\"\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
                  "xadvance=1 page=2\n",
         "line 4: char page out of range"},
        {"unterminated quote", "info face=\"x size=10\n", "line 1: unterminated quote"},
        {"page without file", header, "a page has no file"},
        {"missing key", header + "page id=0 file=\"a.png\"\nchar id=65 x=0\n", "line 4: char: missing y"},
    };
    // A case that parses is recorded without stopping, so the remaining cases still run.
    for (const auto& c : cases) {
        try {
            BmFont::parse(c.text);
            ADD_FAILURE() << c.what << ": parsed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(BmFont, LoadNamesTheFile) {
    try {
        BmFont::load("/nonexistent/dir/font.fnt");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/font.fnt"), std::string::npos);
    }
}
