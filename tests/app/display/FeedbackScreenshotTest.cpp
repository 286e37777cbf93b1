// Pictures of the end-of-level popup over the map (two stars, a sample summary) and of ticks and
// crosses on a zoomed map, on a 4:3 tablet and two wide phones, in English and Chinese. Written to
// $MUNDORA_TEST_SHOTS (else the test temp directory) to be looked at; the layout is checked here.
#include "FeedbackFixture.h"

#include "app/display/ButtonNext.h"
#include "app/display/ButtonRoundBack.h"
#include "app/display/EndLevelPopup.h"
#include "app/display/GlobalAnimationManager.h"
#include "app/display/WorldMapPopupStars.h"
#include "app/game/display/Map.h"

#include "framework/display/Half.h"
#include "framework/utils/T.h"

#include "engine/display/Image.h"
#include "engine/render/Texture.h"

#include <cstdlib>

using app::EndLevelPopup;
using app::GlobalAnimationManager;

namespace {

class FeedbackScreenshotTest : public FeedbackFixture {
protected:
    static std::string shotDir() {
        const char* dir = std::getenv("MUNDORA_TEST_SHOTS");
        return dir ? std::string(dir) : ::testing::TempDir();
    }
    static bool inside(const engine::Rectangle& inner, const engine::Rectangle& outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
               inner.right() <= outer.right() + 0.5f && inner.bottom() <= outer.bottom() + 0.5f;
    }
};

TEST_F(FeedbackScreenshotTest, ThePopupAndTheTicksOnEveryScreenAndLanguage) {
    struct Case {
        int w, h;
        const char* lang;
    };
    for (const Case c : {Case{1024, 768, "en"}, Case{1136, 640, "en"}, Case{480, 320, "en"},
                         Case{1024, 768, "zh"}, Case{1136, 640, "zh"}, Case{480, 320, "zh"}}) {
        const std::string tag = std::string(c.lang) + "_" + std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(tag);
        bootOnGameAssets(c.w, c.h, c.lang);
        auto map = std::make_shared<app::Map>();
        screenRoot().addChild(map);
        host->advanceFrame();

        // The popup of a two-star play with a summary, as the game screen shows it.
        auto popup = std::make_shared<EndLevelPopup>(2);
        popup->setPosition(static_cast<float>(framework::half(stageWidth())),
                           static_cast<float>(framework::half(stageHeight())));
        screenRoot().addChild(popup);
        const auto& t = framework::T::instance();
        auto panel = std::make_shared<SamplePanel>(std::vector<SamplePanel::Line>{
            {t.trans("POPUP_QUESTIONS"), "8 / 10"}, {t.trans("PERFECTS"), "5"}});
        popup->addEventListener(
            EndLevelPopup::FADE_IN_COMPLETE,
            [popup = popup.get(), panel](engine::Event&) { popup->displayLevelScoring(panel); },
            popup->lifetime());
        host->advanceTime(3);
        ASSERT_TRUE(popup->armed());
        ASSERT_FLOAT_EQ(popup->starMeter()->ratio(), 0.7f);
        EXPECT_TRUE(host->screenshot(shotDir() + "/popup_" + tag + ".png"));

        // All of it on the stage; the buttons on the banner; the summary between the star meter and
        // the buttons, inside the banner.
        const engine::Rectangle stage{0, 0, stageWidth(), stageHeight()};
        const engine::Rectangle banner = popup->banner()->getBounds(nullptr);
        EXPECT_TRUE(inside(popup->getBounds(nullptr), stage));
        EXPECT_TRUE(inside(popup->nextButton()->getBounds(nullptr), banner));
        EXPECT_TRUE(inside(popup->retryButton()->getBounds(nullptr), banner));
        const engine::Rectangle summary = panel->getBounds(nullptr);
        EXPECT_TRUE(inside(summary, banner));
        EXPECT_FALSE(summary.intersects(popup->starMeter()->getBounds(nullptr)));
        EXPECT_FALSE(summary.intersects(popup->nextButton()->getBounds(nullptr)));
        EXPECT_FALSE(summary.intersects(popup->retryButton()->getBounds(nullptr)));
        popup->removeFromParent(true);

        // Right and wrong answers on a map zoomed to Europe.
        map->zoomTo(map->getPlanar(10, 50));
        host->advanceTime(3);
        ASSERT_GT(map->scaleX(), 0);
        const struct {
            double lon, lat;
            bool right;
        } marks[] = {{2.35, 48.86, true}, {13.4, 52.52, true},  {-3.7, 40.42, false},
                     {12.5, 41.9, true},  {21.0, 52.23, false}, {16.37, 48.21, true}};
        auto& manager = GlobalAnimationManager::instance();
        for (const auto& m : marks) {
            engine::Point at = map->getPlanar(m.lon, m.lat);
            if (m.right)
                manager.displayTick(at, map.get());
            else
                manager.displayCross(at, map.get());
        }
        host->advanceTime(0.6);
        EXPECT_TRUE(host->screenshot(shotDir() + "/ticks_" + tag + ".png"));
        for (const auto& image : manager.ticks()) {
            const engine::Rectangle b = image->getBounds(nullptr);
            EXPECT_NEAR(b.width, image->texture()->width(), 0.01) << "natural size on the zoomed map";
            EXPECT_TRUE(inside(b, stage));
        }
        EXPECT_EQ(manager.ticks().size(), std::size(marks));
    }
}

}  // namespace
