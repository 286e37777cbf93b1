/*
 * Feeds randomly damaged copies of valid inputs to the skeleton, atlas, bitmap font and PNG text
 * parsers, and accepts either a result or a std::runtime_error. The survives template takes one
 * valid input and a parse callback, and gets the damaged copies from mutate. The edits are
 * pseudo-random but start from a fixed seed, so a failing round comes back at the next run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/assets/TextureAtlasData.h"
#include "engine/skeleton/PngText.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/text/BitmapFontData.h"

using namespace engine;

namespace {

// Flips, drops and duplicates bytes of valid inputs: every parser answers with its error or a result,
// never a crash (ASan and UBSan watch).
std::string mutate(std::string s, std::uint32_t& seed) {
    // Dropping the low 8 bits leaves 24-bit values, as the low bits of such a generator repeat in
    // short cycles. The seed is the caller's, so the sequence goes on from one round to the next.
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    const int edits = 1 + static_cast<int>(next() % 8);
    for (int i = 0; i < edits && !s.empty(); ++i) {
        const size_t at = next() % s.size();
        switch (next() % 3) {
            case 0:
                s[at] = static_cast<char>(next());
                break;
            case 1:
                s.erase(at, 1 + next() % 16);
                break;
            default:
                s.insert(at, s.substr(at, 1 + next() % 16));
                break;
        }
    }
    return s;
}

template <class Parse>
void survives(const std::string& valid, Parse parse) {
    std::uint32_t seed = 99;
    for (int round = 0; round < 3000; ++round) {
        const std::string input = mutate(valid, seed);
        try {
            // Another exception type, such as one of nlohmann's own, is not caught and fails the
            // test.
            parse(input);
        } catch (const std::runtime_error&) {
        }
    }
}

TEST(CorruptInputTest, ParsersNeverCrash) {
    std::ifstream in(std::string(MUNDORA_TEST_DATA_DIR) + "/tester.png", std::ios::binary);
    const std::string png{std::istreambuf_iterator<char>(in), {}};
    const auto json = PngText::find(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(),
                                    SkeletonData::CHUNK_KEYWORD, "tester.png");
    ASSERT_TRUE(json);
    survives(png, [](const std::string& s) {
        auto text = PngText::find(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(),
                                  SkeletonData::CHUNK_KEYWORD, "x");
        if (text) SkeletonData::parse(*text, "x");
    });
    // Damages the JSON on its own too, so the edits reach this parser without a PNG around it.
    survives(*json, [](const std::string& s) { SkeletonData::parse(s, "x"); });
    survives(
        R"(<TextureAtlas imagePath="a.png"><SubTexture name="a" x="1" y="2" width="3" height="4" frameX="-1"
        frameY="0" frameWidth="5" frameHeight="4" rotated="true"/><!-- c --><SubTexture name="&amp;b" x="5" y="0"
        width="2" height="2"/></TextureAtlas>)",
        [](const std::string& s) { TextureAtlasData::parse(s, "x"); });
    survives(
        "info face=\"f\" size=20\ncommon lineHeight=24 base=20\npage id=0 file=\"f.png\"\n"
        "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=11 page=0\n"
        "kerning first=65 second=65 amount=-1\n",
        [](const std::string& s) { BitmapFontData::parse(s, "x"); });
}

}  // namespace
