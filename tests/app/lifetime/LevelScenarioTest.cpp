// Whole plays driven by scripts, as a tester drives the game: entered by `--level`, played with the
// tests' own gameplay, to the world map after "next" or to the lose screen. Round after round the
// census comes back to the same figures, and nothing of a play is left once it is gone.
#include "LifetimeFixture.h"

#include "app/support/ProbeCatalogue.h"
#include "app/support/ProbeGameplay.h"

#include "app/LevelShortcut.h"
#include "app/game/ui/TimeBar.h"

#include "engine/runtime/Runtime.h"

#include <sstream>
#include <string>

using app::Game;

namespace {

// Drives whole plays of a probe level with scripts and compares the census at the screen each play
// ends on. bootOnLevel stores the level index, which options passes to the host, then boots on a
// fresh progress record with the probe gameplay installed. A test takes a weak pointer to the game
// screen while it is active, plays to the next screen, settles, and checks that the pointer has
// expired. The first census becomes the reference that later ones must match.
class LevelScenarioTest : public LifetimeFixture {
protected:
    // Its own records directory, gone at the end: the plays store their stars.
    LevelScenarioTest() : LifetimeFixture(probe::processUnique("mundora-level-scenario-data")) {}

    // The base goes first, while the probe gameplay and the records directory still exist. Both
    // are removed only afterwards.
    void TearDown() override {
        LifetimeFixture::TearDown();
        ProbeLevel::uninstall();
        std::filesystem::remove_all(recordsDir());
    }

    engine::HostOptions options(int width, int height, const std::string& lang) const override {
        engine::HostOptions o = LifetimeFixture::options(width, height, lang);
        o.level = _level;
        return o;
    }

    /// `mundora --level index` on a fresh progress record unlocked up to it.
    void bootOnLevel(int index = probe::UNTIMED) {
        // Set before the boot, because options reads it to fill in the level.
        _level = index;
        engine::Rng::seed(7);
        GameFixture::boot(1024, 768, "en", appDir(), [this, index](Game&) {
            probe::writeProgress(recordsDir(), probe::progress(index));
            app::LevelManager::prepare(probe::catalogue(), nullptr);
            ProbeLevel::install();
        });
    }

    // A script returns 0 when every step passed. The fatal check leaves only this helper, so after
    // a failed script the test body goes on with the failure recorded.
    void run(const std::string& script) {
        std::ostringstream out, err;
        ASSERT_EQ(host->runScriptText(script, out, err), 0) << err.str();
    }

    // With no active screen this gives an empty pointer, which already counts as expired. Callers
    // therefore make sure that the game screen is up before they take it.
    std::weak_ptr<engine::DisplayObject> activeScreen() {
        auto* s = nav().activeScreen();
        return s ? s->sharedAs() : nullptr;
    }

    // The first check is absolute: no disposed object may be alive, whatever the reference holds.
    // The other two compare objects and assets with the reference.
    void expectSameFigures(const Census& reference, const Census& now) {
        EXPECT_EQ(now.disposedAlive, 0) << now;
        EXPECT_TRUE(now.sameObjectsAs(reference)) << reference << "\n"
                                                  << now << "\n"
                                                  << classDifference(reference, now);
        EXPECT_TRUE(now.sameAssetsAs(reference)) << reference << "\n" << now;
    }

private:
    int _level = probe::UNTIMED;
};

// READY?/GO!, two right answers and a wrong one, the popup with two stars, "next".
const char* const TWO_STARS = R"(
expect state level.gameplay "Probe"
expect state level.index 0
expect state level.phase "fadingIn"
wait-for object alertReady 3
expect state level.phase "intro"
wait-for object alertGo 3
wait-for object probeRight 3
expect state level.phase "playing"
expect state hud.turnCount.total 3
tap-object probeRight
tap-object probeRight
tap-object probeWrong
expect state score 2
wait-for object nextButton 3
expect state popup.stars 2
wait-for object probePanelValue 3
expect state level.phase "popup"
tap-object nextButton
# The popup fades out (0.2 s), then the screen goes to black (1 s).
wait 0.3
expect state level.phase "fadingOut"
wait-for screen screenWorldMap 10
expect state level null
expect state progress.levels.0.score 2
expect state progress.currentLevel 1
)";

TEST_F(LevelScenarioTest, AWonPlayEnteredByTheLevelOptionLeadsToTheWorldMapRoundAfterRound) {
    bootOnLevel();
    Census reference;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        if (i > 0) {
            // Again from the world map, by the request its Play button makes.
            run("expect state progress.lastUnlockedLevel 1\n");
            raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
        }
        run("wait-for screen screenGame 30\n");
        // Taken before the script runs, since by its end the active screen is the world map.
        const std::weak_ptr<engine::DisplayObject> game = activeScreen();
        run(TWO_STARS);
        // Only the first round enters through the level option; the later ones come from the
        // request raised above, so the shortcut's outcome is checked once.
        if (i == 0) {
            ASSERT_NE(entry->levelShortcut(), nullptr);
            EXPECT_EQ(entry->levelShortcut()->outcome(), app::LevelShortcut::Outcome::Entered);
        }
        settle();
        EXPECT_TRUE(game.expired()) << "the game screen outlived its departure";
        const Census map = census();
        if (i == 0) {
            reference = map;
            EXPECT_EQ(map.disposedAlive, 0) << map;
            continue;
        }
        expectSameFigures(reference, map);
    }
}

// Three wrong answers give a score of 0, and the play goes to the lose screen without a popup.
TEST_F(LevelScenarioTest, APlayWithoutAStarReachesTheLoseScreenRoundAfterRound) {
    bootOnLevel();
    Census reference;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        std::weak_ptr<engine::DisplayObject> game;
        if (i == 0) {
            run("wait-for screen screenGame 30\n");
        } else {
            // The lose screen's retry: the game screen again, at once, on its assets.
            raise(Game::RETRY_GAME, {}, false);
            // An expect and not a wait: the retry must have switched screens already. Otherwise
            // the pointer taken next would watch the lose screen instead of the new play.
            run("expect screen screenGame\n");
        }
        game = activeScreen();
        run(R"(
wait-for object probeWrong 5
tap-object probeWrong
tap-object probeWrong
tap-object probeWrong
wait-for screen screenLose 3
expect state popup null
expect state progress.levels.0.score 0
)");
        settle();
        EXPECT_TRUE(game.expired()) << "the game screen outlived its departure";
        const Census lose = census();
        if (i == 0) {
            reference = lose;
            EXPECT_EQ(lose.disposedAlive, 0) << lose;
            continue;
        }
        expectSameFigures(reference, lose);
    }
}

TEST_F(LevelScenarioTest, RetryThenPauseAndLeaveComeBackToTheWorldMapsFigures) {
    bootOnLevel();
    run("wait-for screen screenGame 30\n");
    run(TWO_STARS);
    settle();
    // Taken on the world map after a won play, so the replay, the retry and the departure below
    // must all add nothing to it.
    const Census reference = census();
    raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
    // Three right answers store three stars, then the retried play is left after one right answer,
    // and the stored score must still be 3. The first back key opens the pause menu, the second
    // closes its credits.
    run(R"(
wait-for object probeRight 30
tap-object probeRight
tap-object probeRight
tap-object probeRight
wait-for object probePanelValue 5
expect state popup.stars 3
tap-object retryButton
wait-for object alertReady 5
expect state popup null
wait-for object probeRight 5
tap-object probeRight
key back
expect state pauseMenu.open true
tap-object creditsButton
expect state pauseMenu.credits true
key back
tap-object leaveButton
wait-for screen screenWorldMap 10
expect state progress.levels.0.score 3
)");
    settle();
    expectSameFigures(reference, census());
}

TEST_F(LevelScenarioTest, ATimedPlayWarnsAtFifteenSecondsAndEndsOnceAtTimeUpRoundAfterRound) {
    bootOnLevel(probe::TIMED);
    // Counts the alerts' arrivals on every frame the scripts run.
    int hurryUps = 0, timeUps = 0;
    bool hurryShown = false, timeUpShown = false;
    // Declared after the counters and flags, so it is destroyed before them and the frame task
    // never outlives what it captures by reference.
    engine::Lifetime watching;
    host->runtime().addFrameTask(
        [&] {
            const bool hurry = host->findAnyObject("alertHurryUp") != nullptr;
            const bool up = host->findAnyObject("alertTimeUp") != nullptr;
            // Adds one only on the frame where the alert appears: an alert found on 30 frames in a
            // row counts once, and one that came back after vanishing would count twice.
            hurryUps += hurry && !hurryShown;
            timeUps += up && !timeUpShown;
            hurryShown = hurry;
            timeUpShown = up;
        },
        watching.token());
    Census reference;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        // Each round counts afresh, since the frame task stays in place across the retry.
        hurryUps = timeUps = 0;
        if (i == 0)
            run("wait-for screen screenGame 30\n");
        else
            raise(Game::RETRY_GAME, {}, false);
        const std::weak_ptr<engine::DisplayObject> game = activeScreen();
        run(R"(
wait-for object probeRight 5
expect state hud.timebar.running true
expect state hud.timebar.timeUp false
wait-for object alertHurryUp 10
)");
        std::ostringstream out, err;
        ASSERT_EQ(host->runScriptText("dump state\n", out, err), 0) << err.str();
        const int left = nlohmann::json::parse(out.str())["hud"]["timebar"]["millisecondsToGo"].get<int>();
        EXPECT_LE(left, app::TimeBar::TIME_MIN_STEP);
        // The dump follows the wait for the alert, so the time left may have slipped a little
        // below the threshold. With 15 s as 15000 ms, values from 14961 to 15000 pass.
        EXPECT_GT(left, app::TimeBar::TIME_MIN_STEP - 40) << "HURRY UP! at 15 s left";
        run(R"(
wait-for object alertTimeUp 20
expect state hud.timebar.timeUp true
expect state hud.timebar.millisecondsToGo 0
expect state level.phase "closing"
wait-for screen screenLose 5
)");
        // Checked once the lose screen is up, so an alert repeated at any point of the play would
        // show in the counts.
        EXPECT_EQ(hurryUps, 1);
        EXPECT_EQ(timeUps, 1);
        settle();
        EXPECT_TRUE(game.expired()) << "the game screen outlived its departure";
        const Census lose = census();
        if (i == 0) {
            reference = lose;
            continue;
        }
        expectSameFigures(reference, lose);
    }
}

}  // namespace
