/*
 * Checks the XML reader and, on top of it, the texture atlas descriptor parser. Good input is
 * compared field by field with the parsed tree or regions. Bad input must throw, and the exception
 * must tell where the trouble is: a line number for plain XML, the file name and the faulty entry
 * or attribute for an atlas.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/TextureAtlasData.h"
#include "engine/core/XmlElement.h"

using engine::TextureAtlasData;
using engine::XmlElement;
using engine::XmlError;

namespace {

// One document mixes what may precede the root (byte order mark, declaration, comment, doctype),
// both quote styles, and entities.
TEST(XmlElementTest, ReadsElementsAttributesAndEntities) {
    auto root = XmlElement::parse(
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<!DOCTYPE x>\n"
        "<a k='1' t=\"&lt;&amp;&gt;&quot;&apos;&#233;&#x4E2D;\">\n"
        "  <b/><c n=\"2\">text &amp; more<![CDATA[<raw>]]></c>\n</a>\n");
    EXPECT_EQ(root.name, "a");
    ASSERT_TRUE(root.attribute("t"));
    // Numeric references become UTF-8: &#233; is U+00E9, bytes C3 A9, and &#x4E2D; is U+4E2D,
    // bytes E4 B8 AD.
    EXPECT_EQ(*root.attribute("t"), "<&>\"'\xC3\xA9\xE4\xB8\xAD");
    ASSERT_EQ(root.children.size(), 2u);
    // Character data and CDATA are joined into one text, and the markup inside CDATA stays
    // literal.
    EXPECT_EQ(root.child("c")->text, "text & more<raw>");
    EXPECT_EQ(root.attribute("missing"), nullptr);
}

TEST(XmlElementTest, MalformedInputIsAnErrorWithItsLine) {
    const std::pair<const char*, int> cases[] = {
        {"", 1},
        {"<a>", 1},
        {"<a>\n<b></a>", 2},
        {"<a x=1/>", 1},
        {"<a x=\"1/>", 1},
        {"<a>&bogus;</a>", 1},
        {"<a>&#xFFFFFFFF;</a>", 1},
        {"<a/><b/>", 1},
        {"<a><!-- never closed </a>", 1},
        {"<a\n\n", 3},
        {"plain text", 1},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text);
        try {
            XmlElement::parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const XmlError& e) {
            EXPECT_EQ(e.line(), line) << e.what();
        }
    }
    // A NUL byte is refused where it lies, in text or in a value, instead of stopping the reading
    // there for ever.
    using namespace std::string_literals;
    // The s suffix keeps the whole literal, NUL included; as plain C strings these inputs would be
    // cut at the NUL and fail for another reason.
    for (const std::string& text : {"<a>x\0y</a>"s, "<a>\0"s, "<a k=\"x\0\"/>"s, "<a>\n<b/>\0</a>"s}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(XmlElement::parse(text), XmlError);
    }
    // Deep nesting is refused instead of exhausting the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    EXPECT_THROW(XmlElement::parse(deep), XmlError);
}

TEST(TextureAtlasDataTest, ReadsRegionsFramesAndRotation) {
    auto data = TextureAtlasData::parse(R"(<TextureAtlas imagePath="interfaces.png">
  <SubTexture name="round_button_next" x="2" y="2" width="120" height="124"
              frameX="-3" frameY="0" frameWidth="126" frameHeight="126"/>
  <SubTexture name="bar" x="130" y="2" width="20" height="64" rotated="true"/>
  <SubTexture name="plain" x="0" y="130" width="10" height="10"/>
</TextureAtlas>)",
                                        "interfaces.xml");
    EXPECT_EQ(data.imagePath, "interfaces.png");
    ASSERT_EQ(data.regions.size(), 3u);
    const auto& next = data.regions[0];
    EXPECT_EQ(next.name, "round_button_next");
    EXPECT_EQ(next.region, (engine::Rectangle{2, 2, 120, 124}));
    ASSERT_TRUE(next.frame);
    // The frame keeps its negative x, and the sizes agree: 3 + 120 + 3 = 126 across, and 124 + 2 =
    // 126 down.
    EXPECT_EQ(*next.frame, (engine::Rectangle{-3, 0, 126, 126}));
    EXPECT_FALSE(next.rotated);
    EXPECT_TRUE(data.regions[1].rotated);
    // An entry without frame attributes has no frame at all, rather than an empty one.
    EXPECT_FALSE(data.regions[2].frame);
}

TEST(TextureAtlasDataTest, BadDescriptorNamesTheFileAndTheEntry) {
    // Each descriptor is paired with a piece of text its message must contain. The last one is
    // broken XML, so the XML error has to reach the caller with the file name added and its line
    // kept.
    const std::pair<const char*, const char*> cases[] = {
        {"<TextureAtlas><SubTexture name=\"a\" x=\"1\" y=\"2\" width=\"3\"/></TextureAtlas>", "height"},
        {"<TextureAtlas><SubTexture name=\"b\" x=\"one\" y=\"2\" width=\"3\" height=\"4\"/></TextureAtlas>",
         "\"b\""},
        {"<TextureAtlas><SubTexture x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></TextureAtlas>",
         "without a name"},
        {"<TextureAtlas><SubTexture name=\"c\" x=\"1\" y=\"2\" width=\"-3\" height=\"4\"/></TextureAtlas>",
         "negative"},
        {"<TextureAtlas><SubTexture name=\"d\" x=\"nan\" y=\"2\" width=\"3\" height=\"4\"/></TextureAtlas>",
         "x"},
        {"<TextureAtlas><SubTexture name=\"e\" x=\"1e300\" y=\"2\" width=\"3\" height=\"4\"/></TextureAtlas>",
         "range"},
        {"<Atlas/>", "<TextureAtlas>"},
        {"<TextureAtlas>", "line 1"},
    };
    for (const auto& [xml, mention] : cases) {
        SCOPED_TRACE(xml);
        try {
            TextureAtlasData::parse(xml, "textures/1x/game/game.xml");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("textures/1x/game/game.xml"), std::string::npos) << what;
            EXPECT_NE(what.find(mention), std::string::npos) << what;
        }
    }
}

}  // namespace
