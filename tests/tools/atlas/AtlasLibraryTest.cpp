// The packer's building blocks: packing, descriptors, templates, trimming and picture files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ArtCatalog.h"
#include "AtlasBuilder.h"
#include "AtlasXml.h"
#include "ImageFile.h"
#include "MaxRectsPacker.h"
#include "SvgRenderer.h"
#include "SvgTemplate.h"

namespace fs = std::filesystem;
using namespace atlas;

namespace {

// Covers the atlas tool from rectangle placement up to the JSON descriptions that drive it. Tests
// that need files take a directory from scratchDir, which deletes and recreates it so that
// leftovers of an earlier run cannot change the result, and fill it through writeText. Each test
// passes its own directory name, because a shared one would be wiped under a test running at the
// same time. Most failure tests call the function, report ADD_FAILURE if it returns, and otherwise
// search the std::runtime_error message for the name a user needs to find the culprit.
fs::path scratchDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("mundora_atlas_test_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Creates the parent folder first, so a nested name such as parts/dot.svgf works directly. Binary
// mode keeps the bytes unchanged, which the cut PNG relies on, and the temporary stream closes at
// the end of the statement, so the file is complete before anyone reads it.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one covering
// x 0 to 10 and one starting at x 10 give 10 < 10, which is false.
bool overlaps(const PackRect& a, const PackRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

TEST(MaxRectsPacker, PlacesEveryRectangleInsideThePageWithoutOverlapOrTouching) {
    struct Case {
        const char* what;
        std::vector<PackRect> sizes;
    };
    // Only width and height are input here; the leading zeros fill x and y, which the packer
    // reports through placed.
    const std::vector<Case> cases = {
        {"one", {{0, 0, 100, 50}}},
        {"same squares", std::vector<PackRect>(40, PackRect{0, 0, 60, 60})},
        {"mixed",
         {{0, 0, 680, 560},
          {0, 0, 120, 126},
          {0, 0, 300, 96},
          {0, 0, 12, 22},
          {0, 0, 384, 768},
          {0, 0, 16, 16},
          {0, 0, 250, 196},
          {0, 0, 1, 1},
          {0, 0, 460, 92}}},
        {"exactly one page", {{0, 0, 2044, 2044}}},
    };
    // The gap also runs along the page border. That is why 2044 is the largest square a 2048 page
    // can hold: 2 + 2044 + 2 = 2048.
    constexpr int GAP = 2;
    for (const Case& c : cases) {
        int w = 0, h = 0;
        std::vector<PackRect> placed;
        ASSERT_TRUE(MaxRectsPacker::packAll(c.sizes, 2048, GAP, w, h, placed)) << c.what;
        // An assertion rather than an expectation, because the loop below indexes both vectors in
        // step. Results must come back in input order, whatever order the packer places them in.
        ASSERT_EQ(placed.size(), c.sizes.size()) << c.what;
        for (size_t i = 0; i < placed.size(); ++i) {
            const PackRect& r = placed[i];
            EXPECT_EQ(r.width, c.sizes[i].width) << c.what;
            EXPECT_EQ(r.height, c.sizes[i].height) << c.what;
            EXPECT_GE(r.x, GAP) << c.what;
            EXPECT_GE(r.y, GAP) << c.what;
            // Checked against the page size the packer returned, not the 2048 limit, since a
            // smaller page must still enclose every rectangle and its border.
            EXPECT_LE(r.x + r.width + GAP, w) << c.what << " rectangle " << i;
            EXPECT_LE(r.y + r.height + GAP, h) << c.what << " rectangle " << i;
            for (size_t j = 0; j < i; ++j) {
                // Grown by the gap, two pictures must still not meet.
                const PackRect a{r.x, r.y, r.width + GAP, r.height + GAP};
                // Growing only the right and bottom sides is enough to demand the gap between
                // neighbours. A picture at x 2 with width 10 grows to end at 14, so a neighbour in
                // the same row may start at 14 but not at 13.
                const PackRect b{placed[j].x, placed[j].y, placed[j].width + GAP, placed[j].height + GAP};
                EXPECT_FALSE(overlaps(a, b)) << c.what << ": " << i << " and " << j;
            }
        }
    }
}

TEST(MaxRectsPacker, ReportsPicturesThatCannotFit) {
    int w = 0, h = 0;
    std::vector<PackRect> placed;
    // With a gap on both sides the width needed is 2 + 2048 + 2 = 2052.
    EXPECT_FALSE(MaxRectsPacker::packAll({{0, 0, 2048, 10}}, 2048, 2, w, h, placed));  // no room for the gaps
    // Two squares take 2 + 1000 + 2 + 1000 + 2 = 2006 in each direction and a third would need
    // 3008, so a page holds four and the fifth has nowhere to go.
    EXPECT_FALSE(
        MaxRectsPacker::packAll(std::vector<PackRect>(5, PackRect{0, 0, 1000, 1000}), 2048, 2, w, h, placed));
}

TEST(AtlasBuilder, TrimsTransparentMarginsAndKeepsTheFrame) {
    Image framed(40, 30);  // an opaque 10 x 8 block at (12, 5)
    // Only alpha is written, so the trimmed bounds have to follow from alpha and not from colour.
    for (int y = 5; y < 13; ++y)
        for (int x = 12; x < 22; ++x) framed.pixel(x, y)[3] = 255;
    Image full(8, 8);
    // Sets alpha to 200 as well: a half-transparent edge still counts as drawn and must not be
    // trimmed.
    for (auto& b : full.data()) b = 200;
    const PackedAtlas packed = AtlasBuilder::pack({"framed", "full"}, {framed, full}, "page.png", 256);
    ASSERT_EQ(packed.descriptor.regions.size(), 2u);
    const SubTexture& t = packed.descriptor.regions[0];
    EXPECT_EQ(t.width, 10);
    EXPECT_EQ(t.height, 8);
    EXPECT_TRUE(t.trimmed);
    // The frame is given relative to the trimmed region, hence the negative offsets: the original
    // corner lies 12 pixels left of and 5 above the first opaque pixel.
    EXPECT_EQ(t.frameX, -12);
    EXPECT_EQ(t.frameY, -5);
    EXPECT_EQ(t.frameWidth, 40);
    EXPECT_EQ(t.frameHeight, 30);
    EXPECT_EQ(packed.page.pixel(t.x, t.y)[3], 255);
    // The last pixel of the 10 x 8 block. Together with the first one it shows that the copied
    // pixels line up with the region in the descriptor.
    EXPECT_EQ(packed.page.pixel(t.x + 9, t.y + 7)[3], 255);
    EXPECT_FALSE(packed.descriptor.regions[1].trimmed);
    EXPECT_EQ(packed.descriptor.imagePath, "page.png");

    // A picture that draws nothing is a broken source, not a region of one pixel.
    try {
        // The valid picture comes first, so the message must pick out the one at fault by name.
        AtlasBuilder::pack({"full", "blank"}, {full, Image(20, 20)}, "page.png", 256);
        ADD_FAILURE() << "packed an empty picture";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("blank"), std::string::npos) << e.what();
    }
}

TEST(AtlasXml, WritesWhatItReadsAndNamesTheFileOnBadInput) {
    AtlasDescriptor a;
    a.imagePath = "interfaces.png";
    a.regions.push_back({"plain", 2, 3, 40, 50, false, 0, 0, 0, 0});
    // The ampersand and the quotes must be escaped on writing and restored on reading, or the name
    // would break the attribute.
    a.regions.push_back({"a&b \"quoted\"", 60, 2, 10, 8, true, -12, -5, 40, 30});
    const AtlasDescriptor b = AtlasXml::parse(AtlasXml::write(a), "round trip");
    ASSERT_EQ(b.regions.size(), 2u);
    EXPECT_EQ(b.imagePath, "interfaces.png");
    EXPECT_EQ(b.regions[1].name, "a&b \"quoted\"");
    EXPECT_FALSE(b.regions[0].trimmed);
    EXPECT_TRUE(b.regions[1].trimmed);
    EXPECT_EQ(b.regions[1].frameX, -12);
    EXPECT_EQ(b.regions[1].frameHeight, 30);

    // Another packer's style: single quotes, attributes in another order.
    const auto c = AtlasXml::parse(
        "<TextureAtlas imagePath='p.png'><SubTexture height='4' width='3' y='2' x='1' "
        "name='n'/></TextureAtlas>",
        "x");
    ASSERT_EQ(c.regions.size(), 1u);
    // The four numbers all differ, so a parser that went by position instead of attribute name
    // would be noticed.
    EXPECT_EQ(c.regions[0].x, 1);
    EXPECT_EQ(c.regions[0].height, 4);

    // In order: a wrong root, a missing height, a y that is not a number, a missing name, and text
    // that ends inside an attribute. The middle three are well-formed XML, so the parser has to
    // check content as well as syntax.
    const std::vector<std::string> bad = {
        "<nothing/>",
        "<TextureAtlas><SubTexture name=\"n\" x=\"1\" y=\"2\" width=\"3\"/></TextureAtlas>",
        "<TextureAtlas><SubTexture name=\"n\" x=\"1\" y=\"two\" width=\"3\" height=\"4\"/></TextureAtlas>",
        "<TextureAtlas><SubTexture x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></TextureAtlas>",
        "<TextureAtlas><SubTexture name=\"n\" x=\"1",
    };
    for (const auto& xml : bad) {
        try {
            AtlasXml::parse(xml, "broken.xml");
            ADD_FAILURE() << "accepted: " << xml;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("broken.xml"), std::string::npos) << e.what();
        }
    }
}

TEST(SvgTemplate, ExpandsParametersDefaultsAndIncludes) {
    const fs::path root = scratchDir("template");
    // R has no default and must be supplied, while FILL falls back to the text after the bar.
    writeText(root / "parts/dot.svgf", "<circle r=\"{{R}}\" fill=\"{{FILL|#000}}\"/>");
    writeText(root / "pic.svg", "<g>{{> parts/dot.svgf}}{{ICON}}</g>");
    const SvgTemplate t(root.string());
    // A value starting with @ is replaced by the named file, expanded with the same parameters, so
    // R reaches both circles.
    EXPECT_EQ(t.expandFile("pic.svg", {{"R", "5"}, {"ICON", "@parts/dot.svgf"}}),
              "<g><circle r=\"5\" fill=\"#000\"/><circle r=\"5\" fill=\"#000\"/></g>");
    // A given FILL beats the default, and an ICON without @ goes in as it stands, markup included.
    EXPECT_EQ(t.expandFile("pic.svg", {{"R", "2"}, {"FILL", "red"}, {"ICON", "<x/>"}}),
              "<g><circle r=\"2\" fill=\"red\"/><x/></g>");
}

TEST(SvgTemplate, RejectsMistakesWithTheFileName) {
    const fs::path root = scratchDir("template_errors");
    // Includes itself, so expansion must notice the cycle instead of recursing without end.
    writeText(root / "loop.svgf", "a{{> loop.svgf}}");
    writeText(root / "missing_param.svg", "<g>{{NOPE}}</g>");
    writeText(root / "unclosed.svg", "<g>{{R</g>");
    const SvgTemplate t(root.string());
    struct Case {
        std::string file;
        std::string expected;  // part of the message
    };
    // The expected text is not always the file name: a missing parameter is reported by its own
    // name, and a path above the root must be refused for leaving it, not merely because nothing
    // is found there.
    const std::vector<Case> cases = {
        {"loop.svgf", "loop.svgf"},   {"missing_param.svg", "NOPE"},       {"unclosed.svg", "unclosed.svg"},
        {"absent.svg", "absent.svg"}, {"../outside.svg", "may not leave"},
    };
    for (const Case& c : cases) {
        try {
            t.expandFile(c.file, {});
            ADD_FAILURE() << "accepted " << c.file;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(SvgRenderer, RendersAtBothScalesAndRejectsBadDocuments) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" "
        "height=\"20\" "
        "fill=\"#FF0000\"/></svg>";
    const Image one = SvgRenderer::render(svg, 1.0, "red");
    const Image half = SvgRenderer::render(svg, 0.5, "red");
    EXPECT_EQ(one.width(), 40);
    EXPECT_EQ(one.height(), 20);
    EXPECT_EQ(half.width(), 20);
    EXPECT_EQ(half.height(), 10);
    // Channel 0 is red and channel 3 is alpha.
    EXPECT_EQ(one.pixel(10, 10)[0], 255);
    EXPECT_EQ(one.pixel(10, 10)[3], 255);
    EXPECT_THROW(SvgRenderer::render("<svg", 1.0, "cut"), std::runtime_error);
    // Well-formed, but without a width and height there is no picture size to scale.
    EXPECT_THROW(SvgRenderer::render("<svg xmlns=\"http://www.w3.org/2000/svg\"/>", 1.0, "no size"),
                 std::runtime_error);
}

TEST(ImageFile, RoundTripsAndNamesUnreadableFiles) {
    const fs::path dir = scratchDir("files");
    Image img(3, 2);
    // Colour and alpha must both survive exactly. A red of 10 left multiplied by its alpha would
    // read back as about 5.
    img.pixel(1, 1)[0] = 10;
    img.pixel(1, 1)[3] = 128;
    ImageFile::writePng(img, (dir / "a.png").string());
    const Image back = ImageFile::read((dir / "a.png").string());
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.pixel(1, 1)[0], 10);
    EXPECT_EQ(back.pixel(1, 1)[3], 128);
    // JPEG is lossy and stores no alpha, so only the dimensions can be compared.
    ImageFile::writeJpeg(img, (dir / "a.jpg").string());
    EXPECT_EQ(ImageFile::size((dir / "a.jpg").string()).width, 3);
    EXPECT_EQ(ImageFile::size((dir / "a.png").string()).height, 2);

    // A PNG cut in the middle, and a file that is neither format.
    std::ifstream in(dir / "a.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The first half still carries the PNG signature, so the failure has to come from decoding and
    // not from recognising the format.
    writeText(dir / "cut.png", bytes.substr(0, bytes.size() / 2));
    writeText(dir / "text.png", "hello, not a picture");
    for (const char* name : {"cut.png", "text.png", "missing.png"}) {
        const std::string path = (dir / name).string();
        try {
            ImageFile::read(path);
            ADD_FAILURE() << "read " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST(ArtCatalog, RejectsBadDescriptionsNamingTheFile) {
    const fs::path dir = scratchDir("catalog");
    // Written before the loop because no_match.json draws on it, as does the companion atlas at
    // the end.
    writeText(dir / "good.json", R"({"atlas": "a/b", "images": [{"name": "x_1", "svg": "x.svg"}]})");
    struct Case {
        const char* file;
        const char* text;
        bool singles;
    };
    // The cases with "from" must name the description that holds the reference: missing_from.json
    // is expected in the message, not just absent.json. In no_match.json the prefix y_ selects
    // nothing from good.json, whose only picture is x_1, and an empty selection counts as an
    // error.
    const std::vector<Case> cases = {
        {"not_json.json", "{\"atlas\": ", false},
        {"no_images.json", R"({"atlas": "a/b"})", false},
        {"no_svg.json", R"({"atlas": "a/b", "images": [{"name": "x"}]})", false},
        {"bad_param.json",
         R"({"atlas": "a/b", "images": [{"name": "x", "svg": "x.svg", "params": {"A": [1]}}]})", false},
        {"self.json", R"({"atlas": "a/c", "images": [{"from": "self.json"}]})", false},
        {"no_match.json", R"({"atlas": "a/c", "images": [{"from": "good.json", "prefix": "y_"}]})", false},
        {"missing_from.json", R"({"atlas": "a/c", "images": [{"from": "absent.json"}]})", false},
        {"singles_object.json", R"({"name": "x"})", true},
        {"singles_format.json", R"([{"name": "x", "svg": "x.svg", "format": "gif"}])", true},
        {"singles_scales.json", R"([{"name": "x", "svg": "x.svg", "scales": "big"}])", true},
    };
    for (const Case& c : cases) {
        writeText(dir / c.file, c.text);
        const std::string path = (dir / c.file).string();
        try {
            if (c.singles)
                ArtCatalog::readSingles(path);
            else
                ArtCatalog::readAtlas(path);
            ADD_FAILURE() << "accepted " << c.file;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
        }
    }
    // A companion atlas takes the matching pictures of another description.
    writeText(dir / "companion.json",
              R"({"atlas": "a/c", "images": [{"from": "good.json", "prefix": "x_"}]})");
    const AtlasJob job = ArtCatalog::readAtlas((dir / "companion.json").string());
    ASSERT_EQ(job.images.size(), 1u);
    EXPECT_EQ(job.images[0].name, "x_1");
    // The svg path arrives as good.json wrote it. No x.svg exists in the directory, so reading a
    // description must not depend on the drawings being there.
    EXPECT_EQ(job.images[0].svg, "x.svg");
}
