// How Baseball looks, on every screen shape and in English and Chinese: the pitch's announcement with
// the tutorial's bubble, the ball in flight, the swing, both endings and the pause menu over the game.
// The shots go to $MUNDORA_TEST_SHOTS (or the test temp directory); the checks say that the pieces lie
// on the stage and apart.
#include "MinigameFixture.h"

#include "app/display/ButtonRoundPause.h"
#include "app/display/TutoIndication.h"
#include "app/game/ui/HUD.h"
#include "app/minigames/baseball/AlertBlimboPitch.h"

#include "framework/display/SkeletonClip.h"

#include "engine/display/Image.h"
#include "engine/text/TextField.h"

#include <cstdlib>
#include <string>

namespace {

class BaseballShotsTest : public MinigameFixture {
protected:
    static std::string shotDir() {
        const char* dir = std::getenv("MUNDORA_TEST_SHOTS");
        return dir ? std::string(dir) : ::testing::TempDir();
    }
    engine::Rectangle stageRect() const {
        return {0, 0, static_cast<float>(app::GameContext::stage().width),
                static_cast<float>(app::GameContext::stage().height)};
    }
    static bool inside(const engine::Rectangle& outer, const engine::Rectangle& inner) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
               inner.right() <= outer.right() + 0.5f && inner.bottom() <= outer.bottom() + 0.5f;
    }
    void shot(const std::string& moment, const std::string& tag) {
        EXPECT_TRUE(host->screenshot(shotDir() + "/baseball_" + moment + "_" + tag + ".png")) << moment;
    }
    app::MiniGameBaseball& game() const { return *baseball(); }
    /// Opens Baseball with its tutorial to give, and waits for the throw of the first pitch with the
    /// ball over the target's `zone`.
    void openAt(int w, int h, const std::string& lang) {
        openMinigame("Baseball", w, h, lang, [] {
            app::ITutoManager::install(std::make_shared<minigames::BaseballTutoAvailable>());
        });
    }
    bool reachZone(const std::string& zone) {
        return waitUntil([&] { return game().inFlight() && game().ballState() == zone; }, 15);
    }
    void hitNow() {
        const float x = stageRect().width / 2, y = stageRect().height - 60;
        host->touchDown(0, x, y);
        host->advanceFrame();
        host->touchUp(0, x, y);
    }
};

struct Case {
    int w, h;
    const char* lang;
};
const Case CASES[] = {{1024, 768, "en"}, {1136, 640, "en"}, {480, 320, "en"},
                      {1024, 768, "zh"}, {1136, 640, "zh"}, {480, 320, "zh"}};

std::string tagOf(const Case& c) {
    return std::string(c.lang) + "_" + std::to_string(c.w) + "x" + std::to_string(c.h);
}

}  // namespace

TEST_F(BaseballShotsTest, TheAnnouncementThePitchTheSwingAndTheCentreHit) {
    for (const Case& c : CASES) {
        const std::string tag = tagOf(c);
        SCOPED_TRACE(tag);
        openAt(c.w, c.h, c.lang);
        const engine::Rectangle stage = stageRect();
        app::MiniGameBaseball& b = game();

        // The field covers the stage; the mascot and the target stand on it.
        EXPECT_TRUE(inside(b.getChildAt(0)->getBounds(nullptr), stage));

        // "Pitch 1" nearly grown, below the tutorial's bubble and clear of the pause button.
        ASSERT_TRUE(
            waitUntil([&] { return host->findAnyObject(app::AlertBlimboPitch::NAME) != nullptr; }, 5));
        host->advanceTime(1.15);
        shot("announce", tag);
        auto* alert = host->findAnyObject(app::AlertBlimboPitch::NAME);
        ASSERT_NE(alert, nullptr);
        auto* text = host->findAnyObject("alertText");
        ASSERT_NE(text, nullptr);
        const engine::Rectangle words = text->getBounds(nullptr);
        EXPECT_TRUE(inside(stage, words));
        ASSERT_NE(b.tutoIndication(), nullptr);
        const engine::Rectangle bubble = b.tutoIndication()->getBounds(nullptr);
        EXPECT_TRUE(inside(stage, bubble));
        const engine::Rectangle pause = minigameScreen()->hud()->pauseButton().getBounds(nullptr);
        EXPECT_FALSE(bubble.intersects(pause));
        EXPECT_TRUE(inside(stage, b.mascot()->getBounds(nullptr)));
        EXPECT_TRUE(inside(stage, b.target()->getBounds(nullptr)));
        EXPECT_FALSE(b.target()->getBounds(nullptr).intersects(b.mascot()->getBounds(nullptr)));

        // The ball over the target's edge, in flight.
        ASSERT_TRUE(reachZone(app::MiniGameBaseball::ON));
        shot("pitch", tag);
        EXPECT_TRUE(inside(stage, b.ball()->getBounds(nullptr)));

        // Over the centre: the swing, a tenth of a second on.
        ASSERT_TRUE(reachZone(app::MiniGameBaseball::MIDDLE));
        hitNow();
        host->advanceTime(app::MiniGameBaseball::SWING_DURATION - host->frameTime());
        shot("swing", tag);
        EXPECT_TRUE(b.bat()->getBounds(nullptr).intersects(stage));
        EXPECT_LT(b.bat()->getBounds(nullptr).x, b.target()->x());

        // The ball back on the mascot, spinning away.
        host->advanceTime(0.3);
        shot("centre", tag);
        EXPECT_LT(b.mascot()->x(), app::MiniGameBaseball::MASCOT_X);
        ASSERT_TRUE(waitUntil([&] { return game().ended(); }, 2));
        host->advanceTime(0.5);
        shot("centre_end", tag);
        EXPECT_FALSE(b.mascot()->getBounds(nullptr).intersects(stage)) << "the mascot has gone";
        EXPECT_FALSE(minigameScreen()->hud()->pauseButton().visible());
    }
}

TEST_F(BaseballShotsTest, TheEdgeHitAndThePauseMenuOverTheGame) {
    for (const Case& c : CASES) {
        const std::string tag = tagOf(c);
        SCOPED_TRACE(tag);
        openAt(c.w, c.h, c.lang);
        const engine::Rectangle stage = stageRect();
        app::MiniGameBaseball& b = game();

        ASSERT_TRUE(reachZone(app::MiniGameBaseball::ON));
        ASSERT_TRUE(host->tapObject(app::HUD::PAUSE_BUTTON_NAME));
        shot("pause", tag);
        ASSERT_TRUE(host->tapObject("resumeButton"));

        ASSERT_TRUE(reachZone(app::MiniGameBaseball::ON));
        hitNow();
        host->advanceTime(0.3);
        shot("edge", tag);
        const engine::Rectangle ball = b.ball()->getBounds(nullptr);
        EXPECT_LT(ball.x, stage.width * 0.75f) << "flying to the top-left corner";
        EXPECT_TRUE(b.bat()->getBounds(nullptr).intersects(stage));
        ASSERT_TRUE(waitUntil([&] { return game().ended(); }, 2));
        EXPECT_FALSE(b.ball()->getBounds(nullptr).intersects(stage)) << "the ball has gone";
        EXPECT_TRUE(inside(stage, b.mascot()->getBounds(nullptr))) << "the mascot stays";
        host->advanceTime(0.3);
        shot("edge_end", tag);
    }
}
