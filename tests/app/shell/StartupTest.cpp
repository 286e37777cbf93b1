/*
 * Checks what the start-up derives from the window size and the language, and how the loading
 * screen picks its tip and shows progress. The plain tests call the static rules directly, while
 * the StartupTest cases boot the game and read the same values from its reported state or from the
 * live screen.
 */
#include "ShellFixture.h"

#include "app/embedded/EmbeddedAnimationSet.h"
#include "app/game/IGameAssets.h"
#include "app/screens/ScreenLoading.h"

#include "engine/render/Texture.h"

#include "engine/display/Image.h"

using app::GlobalContent;
using app::mundora;

namespace {

// The stage is 768 high and its width follows the window's shape: 480x320 gives 768 * 480 / 320 =
// 1152. The scale depends on the viewport width, with the change just above 512: 512 gives 0.5 and
// 513 gives 1.
TEST(StartupRules, StageWidthAndTextureScaleFollowTheScreen) {
    struct Case {
        int w, h;
        double stageWidth;
        double scale;
    };
    const Case cases[] = {
        {1024, 768, 1024, 1},   {2048, 1536, 1024, 1}, {480, 320, 1152, 0.5},
        {1136, 640, 1363.2, 1}, {512, 384, 1024, 0.5}, {513, 384, 1026, 1},
    };
    for (const auto& c : cases) {
        const double width = mundora::stageWidthFor(c.w, c.h);
        EXPECT_NEAR(width, c.stageWidth, 1e-9) << c.w << "x" << c.h;
        const double viewport = mundora::viewportWidth(c.w, c.h, width, 768);
        EXPECT_NEAR(viewport, c.w, 1e-9);
        EXPECT_EQ(mundora::scaleForViewport(viewport), c.scale) << c.w << "x" << c.h;
    }
}

class StartupTest : public ShellFixture {};

TEST_F(StartupTest, ScreenSizeAndLanguageReachTheState) {
    struct Case {
        int w, h;
        const char* lang;
        double stageWidth;
        double scale;
        const char* language;
    };
    // A regional tag is cut to its language, zh-TW to zh, and de, which has no table, falls back
    // to en.
    const Case cases[] = {{1136, 640, "zh-TW", 1363.2, 1, "zh"},
                          {480, 320, "de", 1152, 0.5, "en"},
                          {1024, 768, "fr", 1024, 1, "fr"}};
    for (const auto& c : cases) {
        boot(c.w, c.h, c.lang);
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_TITLE));
        const auto state = host->state();
        EXPECT_NEAR(state["global"]["STAGE_WIDTH"].get<double>(), c.stageWidth, 1e-9);
        EXPECT_EQ(state["global"]["SCALE_FACTOR"].get<double>(), c.scale);
        EXPECT_EQ(state["language"], c.language);
        EXPECT_EQ(GlobalContent::EMBEDDED_ASSETS->scaleDirectory(), c.scale == 1 ? "1x" : "0.5x");
        // Each case needs a fresh boot, so the game is taken down by hand.
        TearDown();
    }
}

TEST(ScreenLoadingRules, TheTimeTipShowsOnlyBeforeATimedLevel) {
    struct Case {
        std::vector<double> random;
        bool timed;
        int tip;
    };
    // For a timed level 0.49 gives tip 0 and 0.5 gives tip 1; an untimed one gives tip 0 even when
    // the first draw is 0.7.
    const Case cases[] = {
        {{0.2}, false, 0}, {{0.7, 0.9, 0.1}, false, 0}, {{0.7}, true, 1}, {{0.49}, true, 0}, {{0.5}, true, 1},
    };
    for (const auto& c : cases) {
        engine::Rng::force(c.random);
        EXPECT_EQ(app::ScreenLoading::chooseTip(c.timed), c.tip);
        // Values left unused must not reach the next case.
        engine::Rng::clearForced();
    }
}

TEST_F(StartupTest, UpdateShowsTheLeftPartOfTheLitPictureAtItsNaturalSize) {
    boot();
    ASSERT_TRUE(waitForScreen(app::Game::SCREEN_TITLE));
    ASSERT_TRUE(app::GameContext::assets()->getTexture("loading_on")) << "the loading pictures were not loaded";
    nav().showScreen(app::Game::SCREEN_LOADING);
    host->advanceFrame();
    auto* loading = dynamic_cast<app::ScreenLoading*>(nav().activeScreen());
    ASSERT_NE(loading, nullptr);
    auto* on = loading->loadingOn();
    ASSERT_NE(on, nullptr);
    // Taken from the texture, because update() changes the width of the image itself.
    const float natural = on->texture()->width();
    loading->update(0.5);
    // Corners 1 and 3 form the right edge. It moves to 0.5 in the texture while the width halves
    // too, so the picture is cut and not squeezed.
    EXPECT_FLOAT_EQ(on->texCoords(1).x, 0.5f);
    EXPECT_FLOAT_EQ(on->texCoords(3).x, 0.5f);
    EXPECT_FLOAT_EQ(on->texCoords(0).x, 0.0f);
    EXPECT_FLOAT_EQ(on->width(), natural * 0.5f);
    EXPECT_EQ(loading->tipKey(), "TIPS_0");
}

}  // namespace
