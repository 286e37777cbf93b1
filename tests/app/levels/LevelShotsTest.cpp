// How a play looks on the game screen, on every screen shape and in English and Chinese: READY?, the
// HUD over the map with the time bar and the mascot, the pause menu and its credits, ticks and crosses
// on the map, the popup with two stars and its summary. The shots go to $MUNDORA_TEST_SHOTS (or the
// test temp directory); the checks say that the pieces lie apart and on the stage.
#include "LevelFixture.h"

#include "app/display/ButtonNext.h"
#include "app/display/ButtonRoundBack.h"
#include "app/display/ButtonRoundPause.h"
#include "app/display/GlobalAnimationManager.h"
#include "app/display/WorldMapPopupStars.h"
#include "app/game/GlobalContent.h"
#include "app/game/display/EarthMap.h"
#include "app/game/display/Map.h"
#include "app/game/ui/AnimatedBlimbo.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"

#include "engine/display/Image.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include "framework/utils/StageDescription.h"

using app::Game;

namespace {

class LevelShotsTest : public LevelFixture {
protected:
    static std::string shotDir() {
        const char* dir = std::getenv("MUNDORA_TEST_SHOTS");
        return dir ? std::string(dir) : ::testing::TempDir();
    }
    engine::Rectangle stageRect() const {
        return {0, 0, static_cast<float>(::framework::StageDescription::current().width),
                static_cast<float>(::framework::StageDescription::current().height)};
    }
    static bool inside(const engine::Rectangle& outer, const engine::Rectangle& inner) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
               inner.right() <= outer.right() + 0.5f && inner.bottom() <= outer.bottom() + 0.5f;
    }
    void shot(const std::string& moment, const std::string& tag) {
        EXPECT_TRUE(host->screenshot(shotDir() + "/level_" + moment + "_" + tag + ".png")) << moment;
    }
    /// The HUD's pieces that show while playing.
    std::vector<std::pair<const char*, engine::Rectangle>> hudPieces() {
        app::GameHUD& hud = *gameScreen()->hud();
        return {{"mascot", hud.blimbo().getBounds(nullptr)},
                {"turn counter", hud.turnCount().getBounds(nullptr)},
                {"time bar", hud.timebar().getBounds(nullptr)},
                {"pause button", hud.pauseButton().getBounds(nullptr)}};
    }
    /// The side columns of a frame are the sea, never black.
    void expectSeaAtTheSides() {
        auto frame = host->capture();
        ASSERT_TRUE(frame);
        const auto* px = static_cast<const std::uint8_t*>(frame->pixels);
        for (int y = frame->h / 3; y < frame->h * 2 / 3; y += frame->h / 12)
            for (int x : {1, frame->w - 2}) {
                const std::uint8_t* p = px + y * frame->pitch + x * 4;
                EXPECT_GT(p[0] + p[1] + p[2], 200) << "black at " << x << "," << y;
                EXPECT_GT(p[2], p[0] + 60) << "not the blue sea at " << x << "," << y;
            }
    }
};

TEST_F(LevelShotsTest, EveryMomentOfAPlayOnEveryScreenAndInBothLanguages) {
    struct Case {
        int w, h;
        const char* lang;
    };
    for (const Case c : {Case{1024, 768, "en"}, Case{1136, 640, "en"}, Case{480, 320, "en"},
                         Case{1024, 768, "zh"}, Case{1136, 640, "zh"}, Case{480, 320, "zh"}}) {
        const std::string tag = std::string(c.lang) + "_" + std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(tag);
        enter(probe::TIMED, {}, c.w, c.h, c.lang);
        const engine::Rectangle stage = stageRect();

        // READY?, nearly grown, between the HUD's pieces.
        ASSERT_TRUE(waitUntil([&] { return host->findVisibleObject("alertReady") != nullptr; }, 5));
        host->advanceTime(0.6);
        probeLevel()->setButtonsVisible(false);
        shot("ready", tag);
        const engine::Rectangle ready = host->findAnyObject("alertReady")->getBounds(nullptr);
        EXPECT_TRUE(inside(stage, ready));
        for (const auto& [name, bounds] : hudPieces()) {
            if (std::string(name) != "time bar") {
                EXPECT_FALSE(ready.intersects(bounds)) << name;
            }
        }

        // Playing: the time bar has dropped in, the mascot and the counter in their corners.
        reachPlay();
        probeLevel()->setButtonsVisible(false);
        host->advanceTime(1.2);
        shot("hud", tag);
        const auto pieces = hudPieces();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            engine::Rectangle b = pieces[i].second;
            // The time bar's ropes hang from above the screen.
            if (std::string(pieces[i].first) == "time bar") b = {b.x, 0, b.width, b.bottom()};
            EXPECT_TRUE(inside(stage, b)) << pieces[i].first;
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                EXPECT_FALSE(pieces[i].second.intersects(pieces[j].second))
                    << pieces[i].first << " and " << pieces[j].first;
            }
        }
        EXPECT_TRUE(gameScreen()->hud()->timebar().running());
        expectSeaAtTheSides();

        // The pause menu over it, then its credits.
        ASSERT_TRUE(host->tapObject("pauseButton"));
        host->advanceFrame();
        shot("pause", tag);
        ASSERT_TRUE(host->tapObject("creditsButton"));
        shot("credits", tag);
        EXPECT_TRUE(inside(stage, host->findVisibleObject("creditsPanel")->getBounds(nullptr)));
        host->keyBack();
        ASSERT_TRUE(host->tapObject("resumeButton"));

        // Ticks and crosses where answers were given, at their natural size.
        app::Map& map = *gameScreen()->map();
        probeLevel()->answer(true);
        probeLevel()->answer(false);
        const struct {
            double lon, lat;
            bool right;
        } marks[] = {{2.35, 48.86, true},    {31.24, 30.04, false}, {139.69, 35.69, true},
                     {-77.04, -12.05, true}, {-74.0, 40.71, false}, {151.2, -33.87, true}};
        for (const auto& m : marks) {
            engine::Point at = map.getPlanar(m.lon, m.lat);
            if (m.right)
                app::GlobalAnimationManager::instance().displayTick(at, &map);
            else
                app::GlobalAnimationManager::instance().displayCross(at, &map);
        }
        host->advanceTime(0.6);
        shot("ticks", tag);
        const auto ticks = app::GlobalAnimationManager::instance().ticks();
        EXPECT_EQ(ticks.size(), std::size(marks) + 2);
        for (const auto& t : ticks) EXPECT_TRUE(inside(stage, t->getBounds(nullptr)));

        // The third answer right: two stars, the popup and its summary; the HUD has left.
        probeLevel()->answer(true);
        reachArmedPopup();
        host->advanceTime(1.5);  // the star meter has filled
        shot("popup", tag);
        app::EndLevelPopup& popup = *gameScreen()->popup();
        EXPECT_EQ(popup.stars(), 2);
        const engine::Rectangle box = popup.getBounds(nullptr);
        EXPECT_TRUE(inside(stage, box));
        ASSERT_NE(popup.panel(), nullptr);
        const engine::Rectangle summary = popup.panel()->getBounds(nullptr);
        EXPECT_TRUE(inside(popup.banner()->getBounds(nullptr), summary));
        EXPECT_FALSE(summary.intersects(popup.starMeter()->getBounds(nullptr)));
        EXPECT_FALSE(summary.intersects(popup.nextButton()->getBounds(nullptr)));
        EXPECT_FALSE(summary.intersects(popup.retryButton()->getBounds(nullptr)));
        EXPECT_FALSE(gameScreen()->hud()->pauseButton().visible());
        for (const auto& [name, bounds] : hudPieces()) {
            if (std::string(name) != "pause button") {
                EXPECT_FALSE(bounds.intersects(stage)) << name << " still on the stage";
            }
        }
    }
}

}  // namespace
