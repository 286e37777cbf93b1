/*
 * Checks that bitmap font descriptors are read from both their text and their XML form, and that a
 * bad one is rejected with a useful message. Two sample fonts serve the reading tests, and the
 * text one is also cut at chosen places. A descriptor that merely ends early at a line end still
 * parses and says so in its incomplete field, while broken content makes parse throw a
 * std::runtime_error that names the file.
 */
#include <gtest/gtest.h>

#include "engine/text/BitmapFontData.h"

using engine::BitmapFontData;

namespace {

// Several values are edge cases that the tests rely on: a negative size, a second page, a negative
// yoffset and a one-way kerning pair. The counts of 3 and 1 have to match the lines below them, as
// the parser compares the two.
const char* TEXT_FONT =
    R"(info face="simplyfont_title" size=-72 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 padding=2,2,2,2 spacing=1,1
common lineHeight=80 base=64 scaleW=512 scaleH=512 pages=2 packed=0
page id=0 file="simplyfont_title.png"
page id=1 file="simplyfont_title_1.png"
chars count=3
char id=65   x=10  y=20  width=30  height=40  xoffset=1  yoffset=2  xadvance=33  page=0  chnl=15
char id=233  x=50  y=20  width=28  height=44  xoffset=0  yoffset=-2 xadvance=30  page=1  chnl=15
char id=32   x=0   y=0   width=0   height=0   xoffset=0  yoffset=0  xadvance=18  page=0  chnl=15
kernings count=1
kerning first=65 second=233 amount=-3
)";

const char* XML_FONT = R"(<?xml version="1.0"?>
<font>
  <info face="mini" size="24"/>
  <common lineHeight="28" base="22" scaleW="128" scaleH="128" pages="1"/>
  <pages><page id="0" file="mini.png"/></pages>
  <chars count="1"><char id="49" x="1" y="2" width="10" height="18" xoffset="0" yoffset="4" xadvance="12" page="0"/></chars>
  <kernings count="1"><kerning first="49" second="49" amount="-1"/></kernings>
</font>)";

TEST(BitmapFontDataTest, ReadsTheTextFormat) {
    auto font = BitmapFontData::parse(TEXT_FONT, "fonts/1x/simplyfont_title.fnt");
    EXPECT_EQ(font.face, "simplyfont_title");
    // The sample says size=-72; the sign is dropped.
    EXPECT_EQ(font.size, 72);
    EXPECT_EQ(font.lineHeight, 80);
    EXPECT_EQ(font.base, 64);
    ASSERT_EQ(font.pages.size(), 2u);
    EXPECT_EQ(font.pages[1], "simplyfont_title_1.png");
    ASSERT_EQ(font.glyphs.count(233), 1u);
    const auto& e = font.glyphs.at(233);
    EXPECT_EQ(e.page, 1);
    EXPECT_EQ(e.yOffset, -2);
    EXPECT_EQ(e.xAdvance, 30);
    EXPECT_EQ(font.kerning(65, 233), -3);
    // Kerning depends on the order of the two characters, and a pair that is not listed gives 0.
    EXPECT_EQ(font.kerning(233, 65), 0);
}

TEST(BitmapFontDataTest, ReadsTheXmlFormat) {
    auto font = BitmapFontData::parse(XML_FONT, "mini.fnt");
    EXPECT_EQ(font.face, "mini");
    EXPECT_EQ(font.pages.at(0), "mini.png");
    EXPECT_EQ(font.glyphs.at(49).height, 18);
    EXPECT_EQ(font.kerning(49, 49), -1);
}

TEST(BitmapFontDataTest, ADescriptorCutAtALineEndSaysWhatItLacks) {
    const std::string whole = TEXT_FONT;
    EXPECT_EQ(BitmapFontData::parse(whole, "a.fnt").incomplete, "");
    EXPECT_EQ(BitmapFontData::parse(XML_FONT, "mini.fnt").incomplete, "");
    struct Case {
        const char* cutBefore;
        const char* said;
    };
    // Cutting before glyph 233 leaves one char line, so 1 of 3. Cutting before the kernings line
    // leaves the glyphs whole and no promise about pairs, so nothing is lacking. Cutting one line
    // later leaves the promise of 1 pair with 0 present.
    for (const Case& c : {Case{"char id=233", "1 of its 3 glyphs"}, Case{"kernings count", ""},
                          Case{"kerning first", "0 of its 1 kerning pairs"}}) {
        SCOPED_TRACE(c.cutBefore);
        const auto font = BitmapFontData::parse(whole.substr(0, whole.find(c.cutBefore)), "a.fnt");
        EXPECT_EQ(font.incomplete, c.said);
    }
}

TEST(BitmapFontDataTest, BrokenDescriptorsNameTheFile) {
    // Each pair is a descriptor and a piece of the message it has to cause. Page 3, for one, is
    // missing because only page 0 is declared.
    const std::pair<const char*, const char*> cases[] = {
        {"common lineHeight=80 base=64\npage id=0 file=\"a.png\"\n", "face"},
        {"info face=\"a\"\npage id=0 file=\"a.png\"\n", "common"},
        {"info face=\"a\"\ncommon lineHeight=8\n", "page"},
        {"info face=\"a\"\ncommon lineHeight=8\npage id=0 file=\"a.png\"\nchar id=x\n", "line 4"},
        {"info face=\"a\"\ncommon lineHeight=8\npage id=0 file=\"a.png\"\nchar id=65 page=3\n",
         "missing page"},
        {"info face=\"a\"\ncommon lineHeight=8\npage id=0 file=\"a.png\"\nchar id=65 width=-4\n", "negative"},
        {"info face=\"a\"\ncommon lineHeight=8\npage id=0 file=\"a.png\nchar id=65\n", "quote"},
        {"<font><info face=\"a\"/>", "line 1"},
        {"info face=\"a\"\ncommon lineHeight=8\npage id=0 file=\"a.png\"\nchar id=65 x=1e300\n",
         "out of range"},
        // Without a size the font is scaled by its line height: neither may be 0 or negative.
        {"info face=\"a\"\ncommon lineHeight=-1\npage id=0 file=\"a.png\"\n", "lineHeight must be above 0"},
        {"<font><info face=\"a\"/><common lineHeight=\"0\"/><pages><page id=\"0\" "
         "file=\"a.png\"/></pages></font>",
         "lineHeight must be above 0"},
        {"info face=\"a\"\ncommon lineHeight=8\npage id=0 file=\"a.png\"\nkerning first=-1 second=2 "
         "amount=1\n",
         "negative"},
    };
    for (const auto& [text, mention] : cases) {
        SCOPED_TRACE(text);
        try {
            BitmapFontData::parse(text, "fonts/0.5x/broken.fnt");
            // Reached only when parse returns; an exception of another type would leave the loop
            // and fail the test.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("fonts/0.5x/broken.fnt"), std::string::npos) << what;
            EXPECT_NE(what.find(mention), std::string::npos) << what;
        }
    }
}

}  // namespace
