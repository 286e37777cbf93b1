// The feedback pictures of the built application directory, looked at with each dichromacy: every
// pair a player must tell apart (right and wrong, earned and unearned) stays apart in lightness or in
// shape, and the pairs that carry right and wrong differ by shape whatever the viewer's colours.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "AtlasPicture.h"
#include "ColourVision.h"
#include "Image.h"
#include "PictureMeasure.h"
#include "SvgRenderer.h"
#include "SvgTemplate.h"

using cvd::Deficiency;

namespace {

const std::string APP = MUNDORA_BUILD_DIR;
const std::string ART = std::string(MUNDORA_SOURCE_DIR) + "/assets/art";

struct FeedbackPair {
    const char* atlas;
    const char* a;
    const char* b;
    const char* what;
    /// The pair must differ by shape, not only by colour or lightness.
    bool byShape;
    /// The scale the game shows `b` at when `a` is shown at 1 (a hovered snap point grows).
    double shownScaleB = 1.0;
};

const std::vector<FeedbackPair> PAIRS = {
    {"game/game", "ingame_pin_red", "ingame_pin_green", "the player's pin and the right place's flag", true},
    {"game/game", "correct", "incorrect", "the quiz's tick and cross", true},
    {"game/game", "correct_small", "incorrect_small",
     "the drag level's ticks and crosses, on the map and panels", true},
    {"global/interfaces", "worldmap_stars_full", "worldmap_stars_empty", "earned and unearned stars", true},
    {"game/game", "ingame_drag_snappoint", "ingame_drag_snappoint_hovered",
     "a mark and the mark a dragged hint would drop on", false, 1.2},
    {"game/savanna/savanna", "savanna_tomtom_red", "savanna_tomtom_green",
     "the savanna's red and green drums", true},
    {"game/savanna/savanna", "savanna_tomtom_red", "savanna_tomtom_blue", "the savanna's red and blue drums",
     true},
    {"game/savanna/savanna", "savanna_tomtom_green", "savanna_tomtom_blue",
     "the savanna's green and blue drums", true},
};

std::vector<Deficiency> viewers() {
    std::vector<Deficiency> all = {Deficiency::None};
    for (Deficiency d : cvd::dichromacies()) all.push_back(d);
    return all;
}

// Both pictures centred on one canvas, `b` at `scaleB`, as they show on the same spot.
std::pair<atlas::Image, atlas::Image> asShown(const atlas::Image& a, const atlas::Image& b, double scaleB) {
    if (scaleB == 1.0) return {a, b};
    const atlas::Image grown = cvd::resample(b, static_cast<int>(std::lround(b.width() * scaleB)),
                                             static_cast<int>(std::lround(b.height() * scaleB)));
    const int w = std::max(a.width(), grown.width()), h = std::max(a.height(), grown.height());
    atlas::Image ca(w, h), cb(w, h);
    ca.blit(a, (w - a.width()) / 2, (h - a.height()) / 2);
    cb.blit(grown, (w - grown.width()) / 2, (h - grown.height()) / 2);
    return {ca, cb};
}

class FeedbackArt : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(FeedbackArt, EveryPairStaysApartForEveryViewer) {
    const std::string scale = GetParam();
    const cvd::Distinctness rule;
    std::cout << std::fixed << std::setprecision(2);
    for (const FeedbackPair& p : PAIRS) {
        const atlas::Image a = cvd::atlasPicture(APP, p.atlas, scale, p.a);
        const atlas::Image b = cvd::atlasPicture(APP, p.atlas, scale, p.b);
        // Pictures shown in one another's place are drawn on the same canvas.
        EXPECT_EQ(a.width(), b.width()) << p.a << " / " << p.b << " at " << scale << "x";
        EXPECT_EQ(a.height(), b.height()) << p.a << " / " << p.b << " at " << scale << "x";
        const auto [shownA, shownB] = asShown(a, b, p.shownScaleB);
        for (Deficiency d : viewers()) {
            const cvd::PairMeasure m = cvd::measurePair(shownA, shownB, d);
            const std::string where =
                std::string(p.what) + " (" + p.a + " / " + p.b + ") at " + scale + "x, " + cvd::name(d);
            const std::string figures = "lightness " + std::to_string(m.lightnessA) + " / " +
                                        std::to_string(m.lightnessB) + ", outline overlap " +
                                        std::to_string(m.silhouetteOverlap) + ", different figure " +
                                        std::to_string(m.patternDifference);
            std::cout << where << ": " << figures << "\n";
            EXPECT_TRUE(rule.distinct(m))
                << where << ": " << figures << " (needs a lightness difference of "
                << rule.minLightnessDifference << ", an outline overlap of at most " << rule.maxOverlap
                << " or a different figure on at least " << rule.minPatternDifference << ")";
            if (p.byShape) {
                EXPECT_TRUE(rule.byShape(m)) << where << " differ by colour and lightness only: " << figures;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothScales, FeedbackArt, ::testing::Values("1", "0.5"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param == "1" ? std::string("Scale1x") : std::string("ScaleHalf");
                         });

// The level buttons of the campaign map show the same stars, small, on the button's lower edge: the
// earned and the unearned star stay apart at the buttons' size at both scales (the button itself
// takes most of its picture, so the stars are drawn alone here, from the same sources).
TEST(FeedbackArtSmallStars, TheLevelButtonsStarsStayApart) {
    const atlas::SvgTemplate templates(ART);
    const auto star = [&](const char* fragment, double scale) {
        const std::string svg = templates.expand(
            "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40' viewBox='0 0 40 40'>"
            "<g transform='translate(20 21) scale(0.34)'>{{> " +
                std::string(fragment) + "}}</g></svg>",
            {}, "small star");
        return atlas::SvgRenderer::render(svg, scale, fragment);
    };
    const cvd::Distinctness rule;
    for (double scale : {1.0, 0.5}) {
        const atlas::Image full = star("common/star_full.svgf", scale);
        const atlas::Image empty = star("common/star_empty.svgf", scale);
        for (Deficiency d : viewers()) {
            const cvd::PairMeasure m = cvd::measurePair(full, empty, d);
            EXPECT_TRUE(rule.byShape(m))
                << "at " << scale << "x, " << cvd::name(d) << ": outline overlap " << m.silhouetteOverlap
                << ", different figure " << m.patternDifference;
        }
    }
}

// A picture the check asks for and the atlas lacks is an error, never a pass.
TEST(FeedbackArtFiles, AMissingPictureIsReported) {
    EXPECT_THROW(cvd::atlasPicture(APP, "game/game", "1", "no_such_picture"), std::runtime_error);
    EXPECT_THROW(cvd::atlasPicture(APP, "game/no_such_atlas", "1", "correct"), std::runtime_error);
}
