// The dichromat simulations and the pair measure on small drawn fixtures: neutral colours stay as
// they are, the classic confusions collapse for the viewers who have them, and a pair that differs
// by hue alone is caught.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ColourVision.h"
#include "Image.h"
#include "PictureMeasure.h"
#include "SvgRenderer.h"
#include "SvgTemplate.h"

using cvd::Deficiency;

namespace {

const std::string ART = std::string(MUNDORA_SOURCE_DIR) + "/assets/art";

cvd::Lab labSeen(Deficiency d, cvd::Rgb c) {
    return cvd::toLab(cvd::simulate(d, c));
}

double deltaSeen(Deficiency d, cvd::Rgb a, cvd::Rgb b) {
    return cvd::deltaE(labSeen(d, a), labSeen(d, b));
}

atlas::Image drawn(const std::string& body, int size = 80) {
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(size) +
                            "' height='" + std::to_string(size) + "' viewBox='0 0 80 80'>" + body + "</svg>";
    return atlas::SvgRenderer::render(svg, 1.0, "fixture");
}

// Palette colours of the art guide.
constexpr cvd::Rgb CORAL{0xFF, 0x5E, 0x57};
constexpr cvd::Rgb LEAF{0x5D, 0xCB, 0x5B};
constexpr cvd::Rgb INK{0x2B, 0x2A, 0x4C};
constexpr cvd::Rgb CREAM{0xFF, 0xF8, 0xE7};

// A red and a green disc of the same lightness and the same outline: they differ by hue alone.
const std::string RED_DISC =
    "<circle cx='40' cy='40' r='34' fill='#E0474B' stroke='#2B2A4C' stroke-width='5'/>";
const std::string GREEN_DISC =
    "<circle cx='40' cy='40' r='34' fill='#4C8D3F' stroke='#2B2A4C' stroke-width='5'/>";

}  // namespace

TEST(ColourVision, NeutralColoursLookTheSameToEveryViewer) {
    for (Deficiency d : cvd::dichromacies()) {
        for (int v : {0, 43, 128, 200, 255}) {
            const cvd::Rgb grey{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)};
            const cvd::Rgb seen = cvd::simulate(d, grey);
            EXPECT_NEAR(seen.r, v, 1) << cvd::name(d) << " grey " << v;
            EXPECT_NEAR(seen.g, v, 1) << cvd::name(d) << " grey " << v;
            EXPECT_NEAR(seen.b, v, 1) << cvd::name(d) << " grey " << v;
        }
    }
    const cvd::Rgb c = cvd::simulate(Deficiency::None, CORAL);
    EXPECT_EQ(c.r, CORAL.r);
    EXPECT_EQ(c.g, CORAL.g);
    EXPECT_EQ(c.b, CORAL.b);
}

TEST(ColourVision, LightnessFollowsTheCieScale) {
    EXPECT_NEAR(cvd::lightness({0, 0, 0}), 0.0, 1e-6);
    EXPECT_NEAR(cvd::lightness({255, 255, 255}), 100.0, 1e-3);
    // Middle grey (sRGB 119) is close to L* 50.
    EXPECT_NEAR(cvd::lightness({119, 119, 119}), 50.0, 0.5);
    EXPECT_NEAR(cvd::lightness(INK), 18.9, 1.0);
    EXPECT_NEAR(cvd::lightness(CREAM), 97.8, 0.5);
}

// Without the long or the medium cones the red-green axis is gone: coral and leaf green, far apart
// to normal eyes, both look a yellowish brown (a* near 0), told apart at most by lightness and
// strength. Blue-yellow viewers (tritanopia) keep them apart and lose the sun yellow against a pale
// peach instead.
TEST(ColourVision, EachViewerLosesItsOwnConfusions) {
    const cvd::Lab coral = labSeen(Deficiency::None, CORAL), leaf = labSeen(Deficiency::None, LEAF);
    EXPECT_GT(coral.a, 40);
    EXPECT_LT(leaf.a, -40);
    EXPECT_GT(cvd::deltaE(coral, leaf), 80);
    for (Deficiency d : {Deficiency::Deuteranopia, Deficiency::Protanopia}) {
        EXPECT_LT(std::abs(labSeen(d, CORAL).a), 10) << cvd::name(d);
        EXPECT_LT(std::abs(labSeen(d, LEAF).a), 10) << cvd::name(d);
    }
    EXPECT_LT(deltaSeen(Deficiency::Deuteranopia, CORAL, LEAF), 10);
    EXPECT_GT(deltaSeen(Deficiency::Tritanopia, CORAL, LEAF), 60);

    const cvd::Rgb sun{0xFF, 0xC9, 0x3C}, peach{0xF0, 0xC0, 0x90};
    EXPECT_GT(deltaSeen(Deficiency::None, sun, peach), 35);
    EXPECT_GT(deltaSeen(Deficiency::Deuteranopia, sun, peach), 15);
    EXPECT_LT(deltaSeen(Deficiency::Tritanopia, sun, peach), 6);
}

TEST(ColourVision, NamesRoundTrip) {
    for (Deficiency d :
         {Deficiency::None, Deficiency::Protanopia, Deficiency::Deuteranopia, Deficiency::Tritanopia})
        EXPECT_EQ(cvd::parseDeficiency(cvd::name(d)), d);
    EXPECT_FALSE(cvd::parseDeficiency("Deuteranopia").has_value());
    EXPECT_FALSE(cvd::parseDeficiency("").has_value());
}

TEST(ColourVision, PicturesKeepTheirAlphaAndTakeTheSimulatedColours) {
    atlas::Image img(2, 1);
    uint8_t* p = img.pixel(0, 0);
    p[0] = CORAL.r, p[1] = CORAL.g, p[2] = CORAL.b, p[3] = 77;
    const atlas::Image seen = cvd::simulate(Deficiency::Deuteranopia, img);
    const cvd::Rgb want = cvd::simulate(Deficiency::Deuteranopia, CORAL);
    EXPECT_EQ(seen.pixel(0, 0)[0], want.r);
    EXPECT_EQ(seen.pixel(0, 0)[1], want.g);
    EXPECT_EQ(seen.pixel(0, 0)[2], want.b);
    EXPECT_EQ(seen.pixel(0, 0)[3], 77);
    EXPECT_EQ(seen.pixel(1, 0)[3], 0);
}

// The fault the feedback check is there to catch: a red and a green disc of equal lightness, same
// outline, are a pair to normal eyes only.
TEST(PairMeasure, APairDifferingByHueAloneIsNotApart) {
    const atlas::Image red = drawn(RED_DISC), green = drawn(GREEN_DISC);
    const cvd::Distinctness rule;
    const cvd::PairMeasure normal = cvd::measurePair(red, green, Deficiency::None);
    EXPECT_LT(normal.lightnessDifference(), 3) << "the fixture's discs are meant to be equally light";
    for (Deficiency d : cvd::dichromacies()) {
        const cvd::PairMeasure m = cvd::measurePair(red, green, d);
        EXPECT_FALSE(rule.byLightness(m)) << cvd::name(d) << ": L* " << m.lightnessA << " / " << m.lightnessB;
        EXPECT_FALSE(rule.byShape(m))
            << cvd::name(d) << ": outline " << m.silhouetteOverlap << ", figure " << m.patternDifference;
        EXPECT_FALSE(rule.distinct(m)) << cvd::name(d);
    }
}

// The same two discs pass once one of them changes its lightness, its outline or the figure drawn
// on it.
TEST(PairMeasure, LightnessOutlineOrMarksSetAPairApart) {
    const atlas::Image red = drawn(RED_DISC);
    const cvd::Distinctness rule;
    struct Case {
        const char* what;
        std::string other;
        bool byLightness, byShape;
    };
    const Case cases[] = {
        {"a pale green disc",
         "<circle cx='40' cy='40' r='34' fill='#C8F4C0' stroke='#2B2A4C' stroke-width='5'/>", true, false},
        {"a green star",
         "<path d='M40 4 L50 28 L76 30 L56 47 L62 74 L40 60 L18 74 L24 47 L4 30 L30 28 Z' fill='#4C8D3F' "
         "stroke='#2B2A4C' stroke-width='5' stroke-linejoin='round'/>",
         false, true},
        {"a green disc with a cream tick",
         GREEN_DISC + "<path d='M20 40 L34 54 L60 26' fill='none' stroke='#FFF8E7' stroke-width='12' "
                      "stroke-linecap='round' stroke-linejoin='round'/>",
         false, true},
    };
    for (const Case& c : cases) {
        const atlas::Image other = drawn(c.other);
        for (Deficiency d : cvd::dichromacies()) {
            const cvd::PairMeasure m = cvd::measurePair(red, other, d);
            EXPECT_EQ(rule.byLightness(m), c.byLightness)
                << c.what << ", " << cvd::name(d) << ": L* " << m.lightnessA << " / " << m.lightnessB;
            EXPECT_EQ(rule.byShape(m), c.byShape)
                << c.what << ", " << cvd::name(d) << ": outline " << m.silhouetteOverlap << ", figure "
                << m.patternDifference;
        }
    }
}

// A glint on one disc only is too small a difference of figure to set a pair apart.
TEST(PairMeasure, ASmallGlintIsNoNewFigure) {
    const atlas::Image red = drawn(RED_DISC);
    const atlas::Image glinted = drawn(GREEN_DISC + "<circle cx='28' cy='26' r='4' fill='#FFFFFF'/>");
    const cvd::PairMeasure m = cvd::measurePair(red, glinted, Deficiency::Deuteranopia);
    EXPECT_GT(m.patternDifference, 0.0);
    EXPECT_LT(m.patternDifference, 0.05);
    EXPECT_FALSE(cvd::Distinctness{}.distinct(m));
}

// Pictures of different sizes are compared at a common size: the same disc drawn at 80 and 40
// pixels has the same outline.
TEST(PairMeasure, ComparesAtACommonSize) {
    const atlas::Image big = drawn(RED_DISC, 80), small = drawn(RED_DISC, 40);
    const cvd::PairMeasure m = cvd::measurePair(big, small, Deficiency::None);
    EXPECT_GT(m.silhouetteOverlap, 0.95);
    EXPECT_LT(m.lightnessDifference(), 3);
}

TEST(PairMeasure, AnEmptyPictureIsAnError) {
    const atlas::Image red = drawn(RED_DISC);
    const atlas::Image clear(80, 80);
    EXPECT_THROW(cvd::measurePair(red, clear, Deficiency::None), std::invalid_argument);
    EXPECT_THROW(cvd::measurePair(atlas::Image(), red, Deficiency::None), std::invalid_argument);
}

// The precision level's pins as they were, both round and told apart by their colour only: the
// check fails them, which is why the answer pin is now a flag.
TEST(PairMeasure, TheOldRoundAnswerPinIsCaught) {
    const atlas::SvgTemplate templates(ART);
    const auto pin = [&](const char* light, const char* base, const char* dark) {
        const std::string svg =
            templates.expandFile("game/pin.svg", {{"LIGHT", light}, {"BASE", base}, {"DARK", dark}});
        return atlas::SvgRenderer::render(svg, 1.0, "game/pin.svg");
    };
    const atlas::Image red = pin("#FF9A94", "#FF5E57", "#C93A3F");
    const atlas::Image green = pin("#A3E59F", "#5DCB5B", "#2F9A46");
    for (Deficiency d : cvd::dichromacies()) {
        const cvd::PairMeasure m = cvd::measurePair(red, green, d);
        EXPECT_FALSE(cvd::Distinctness{}.distinct(m))
            << cvd::name(d) << ": L* " << m.lightnessA << " / " << m.lightnessB << ", outline "
            << m.silhouetteOverlap << ", figure " << m.patternDifference;
    }
}
