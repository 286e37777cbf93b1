// One level played through the real game: the phases of a play and what `dump state` says of them, the
// table of results, retry, pauses at every moment and the refusal of a level no gameplay can play.
#include "LevelFixture.h"

#include "app/game/GlobalContent.h"
#include "app/game/ScoreManager.h"
#include "app/game/display/Map.h"
#include "app/game/levels/LevelResult.h"
#include "app/game/ui/TimeBar.h"
#include "app/screens/pause/PauseMenu.h"
#include "app/tuto/ITutoManager.h"
#include "app/tuto/Tuto.h"

#include "app/display/ButtonRoundPause.h"

#include "framework/events/WheelHandler.h"

#include "engine/display/DisplayObjectContainer.h"

#include <algorithm>
#include "app/game/GameContext.h"

using app::Game;
using app::GlobalContent;

namespace {

// Boots the whole game headless into one level and plays it by taps and keys, checking the live
// display objects and the state dump after the steps that matter. The tests advance frames until a
// condition holds, such as a phase name, and never sleep. The usual order is enter, reachPlay,
// answer, reachArmedPopup, then a tap on the popup; without the waits a tap could come before its
// button exists or acts. Level, HUD and popup are looked up through the current screen each time,
// because a retry replaces them while the screen stays.
class LevelFlowTest : public LevelFixture {
protected:
    // The base teardown comes first, so the game goes down with its tutorial manager still
    // installed. Clearing the manager afterwards keeps the one from the tutorial test out of the
    // tests that follow.
    void TearDown() override {
        LevelFixture::TearDown();
        app::ITutoManager::install(nullptr);
    }
    // Call it only while a screen that is a container is active, as after enter: the result of the
    // cast is dereferenced without a check.
    engine::DisplayObjectContainer& screenObject() {
        return *dynamic_cast<engine::DisplayObjectContainer*>(nav().activeScreen());
    }
    // Goes through every live display object instead of the children of one screen, so a second
    // menu is counted wherever it was attached. A menu that still exists but has left the stage
    // does not count. The visitor gets const objects, hence the cast to ask isOnStage.
    int pauseMenusOnStage() {
        int n = 0;
        engine::DisplayObject::forEachLive([&](const engine::DisplayObject& d) {
            if (d.name() == "pauseMenu" && !d.isDisposed() &&
                const_cast<engine::DisplayObject&>(d).isOnStage())
                ++n;
        });
        return n;
    }
    // Counts the lines that contain the text, so a line holding it twice still counts once. Tests
    // use it where a message must appear exactly once, which a plain "contains" could not show.
    int logCount(const std::string& text) {
        const auto& lines = engine::Log::lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != l.npos; }));
    }
    app::TimeBar& timebar() { return gameScreen()->hud()->timebar(); }
};

TEST_F(LevelFlowTest, APlayGoesThroughItsPhasesAndDumpStateFollowsIt) {
    enter(probe::UNTIMED);
    // Map, level and HUD from the bottom, the black on top; the mode, the gameplay's music.
    auto& s = screenObject();
    // Stops the test on a wrong count, since the four getChildAt calls below rely on it.
    ASSERT_EQ(s.numChildren(), 4);
    EXPECT_EQ(s.getChildAt(0), gameScreen()->map());
    EXPECT_EQ(s.getChildAt(1), gameScreen()->level());
    EXPECT_EQ(s.getChildAt(2), gameScreen()->hud());
    EXPECT_EQ(s.getChildAt(3)->name(), app::ScreenGame::FADE_NAME);
    EXPECT_EQ(app::GameContext::hud().get(), gameScreen()->hud());
    EXPECT_EQ(GlobalContent::currentMode, GlobalContent::MODE_GAME);
    EXPECT_EQ(sound().musicTag(), "game_music_quizz");
    ASSERT_NE(gameScreen()->map()->wheelHandler(), nullptr);
    EXPECT_FALSE(gameScreen()->map()->wheelHandler()->enabled());
    const std::vector<framework::IPausableElement*> pausable{gameScreen()->map(), gameScreen()->level(),
                                                             gameScreen()->hud()};
    // The loop below indexes three entries, so the size has to be right before it runs. The order
    // is checked too: map, level, HUD.
    ASSERT_EQ(gameScreen()->pausableElements().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(gameScreen()->pausableElements()[i].get(), pausable[i]);

    nlohmann::json st = state();
    // The level entry is compared as a whole, so a key added to the dump or lost from it fails
    // here as well as a wrong value.
    EXPECT_EQ(st["level"], (nlohmann::json{{"gameplay", "Probe"},
                                           {"index", 0},
                                           {"phase", "fadingIn"},
                                           {"rightAnswers", 0},
                                           {"answered", 0},
                                           {"tutorial", nullptr}}));
    EXPECT_EQ(st["score"], 0);
    EXPECT_TRUE(st["popup"].is_null());
    EXPECT_EQ(st["pauseMenu"], (nlohmann::json{{"open", false}, {"credits", false}}));
    ASSERT_TRUE(st.contains("hud"));
    EXPECT_EQ(st["hud"]["timebar"]["running"], false);

    // 1 s of black, on the game clock; then READY?, then GO!.
    const double shown = host->time();
    ASSERT_TRUE(waitForPhase("intro"));
    // The clock was read just after enter returned, when the fade may already have begun, and the
    // phase is looked at once a frame. Two frames of tolerance cover both ends.
    EXPECT_NEAR(host->time() - shown, app::ScreenGame::FADE_DURATION, 2 * host->frameTime());
    // Searches hidden objects too: the black has to be gone, not just invisible.
    EXPECT_EQ(host->findAnyObject(app::ScreenGame::FADE_NAME), nullptr);
    EXPECT_NE(host->findVisibleObject("alertReady"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return host->findVisibleObject("alertGo") != nullptr; }));
    reachPlay();
    st = state();
    EXPECT_EQ(st["level"]["phase"], "playing");
    EXPECT_EQ(st["hud"]["turnCount"], (nlohmann::json{{"value", 1}, {"total", 3}}));
    EXPECT_EQ(st["hud"]["timebar"]["running"], false) << "an untimed level never starts its bar";

    // Two right, one wrong: the stars follow each right answer.
    ASSERT_TRUE(host->tapObject("probeRight"));
    EXPECT_EQ(state()["score"], 1);
    EXPECT_EQ(state()["hud"]["turnCount"]["value"], 2);
    ASSERT_TRUE(host->tapObject("probeRight"));
    EXPECT_EQ(state()["score"], 2);
    ASSERT_TRUE(host->tapObject("probeWrong"));
    // The third answer uses up the three questions, so the level begins to close without waiting
    // for anything else.
    EXPECT_EQ(phase(), "closing");
    ASSERT_TRUE(waitForPhase("result", 2));
    // The level's own children went, its time bar is off, the stars were reported and reset.
    EXPECT_EQ(gameScreen()->level()->numChildren(), 0);
    EXPECT_FALSE(timebar().enabled());
    EXPECT_EQ(app::ScoreManager::instance().currentScore(), 0);
    EXPECT_EQ(app::LevelManager::instance().getLevelScore(0), 2);
    EXPECT_EQ(state()["popup"]["stars"], 2);
    EXPECT_EQ(screenObject().getChildAt(1), gameScreen()->popup()) << "the popup lies right above the map";
    // Half of the 1024 by 768 that enter boots with by default, which puts the popup in the
    // centre. Another size passed to enter would need other numbers here.
    EXPECT_EQ(gameScreen()->popup()->x(), 512);
    EXPECT_EQ(gameScreen()->popup()->y(), 384);
    EXPECT_FALSE(gameScreen()->hud()->pauseButton().visible());
    ASSERT_TRUE(waitForPhase("popup", 3));
    ASSERT_NE(gameScreen()->popup()->panel(), nullptr) << "the gameplay's summary in its slot";
    EXPECT_NE(dynamic_cast<ProbePanel*>(gameScreen()->popup()->panel()), nullptr);
    reachArmedPopup();

    // Next: 1 s to black, then FINISH_LEVEL and the world map, the next level current.
    ASSERT_TRUE(host->tapObject("nextButton"));
    ASSERT_TRUE(waitForPhase("fadingOut", 1));
    // With the screen deaf to touches during the fade, a second tap on the popup cannot ask for
    // another way out.
    EXPECT_FALSE(gameScreen()->touchable());
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 5));
    EXPECT_TRUE(engine::Log::contains("_onFinishLevel"));
    st = state();
    EXPECT_TRUE(st["level"].is_null());
    EXPECT_EQ(st["progress"]["currentLevel"], 1);
    EXPECT_EQ(st["progress"]["lastUnlockedLevel"], 1);
    EXPECT_EQ(st["progress"]["levels"][0]["score"], 2);
}

// What each result leads to. `stored`: the stars stored before the play; `right`: right answers of
// the play (3 questions; 1 right gives 1 star, 2 give 2, 3 give 3).
TEST_F(LevelFlowTest, TheResultOfAPlayLeadsWhereTheTableSays) {
    // What is stored afterwards is the larger of the old stars and the new ones: with 3 stored and
    // 1 right, the popup shows 1, while 3 stays stored and 3 is passed on. A play without a star
    // leads to the lose screen only if nothing was stored. With 2 stored, the popup opens with 0
    // stars and "next" still finishes the level with 2.
    struct Case {
        const char* name;
        int level;
        std::vector<int> stored;
        int right;
        int popupStars;  // -1: no popup, the lose screen
        int storedAfter;
        const char* event;  // raised by "next"; none for the lose screen
        int passedScore;    // its result's score
        const char* screenAfter;
    };
    const Case cases[] = {
        {"first play without a star", probe::UNTIMED, {}, 0, -1, 0, nullptr, 0, Game::SCREEN_LOSE},
        {"first play, two stars", probe::UNTIMED, {}, 2, 2, 2, Game::FINISH_LEVEL, 2, Game::SCREEN_WORLDMAP},
        {"replay without a star after two",
         probe::UNTIMED,
         {2},
         0,
         0,
         2,
         Game::FINISH_LEVEL,
         2,
         Game::SCREEN_WORLDMAP},
        {"replay below the best", probe::UNTIMED, {3}, 1, 1, 3, Game::FINISH_LEVEL, 3, Game::SCREEN_WORLDMAP},
        {"replay above the best", probe::UNTIMED, {1}, 3, 3, 3, Game::FINISH_LEVEL, 3, Game::SCREEN_WORLDMAP},
        {"last level, one star", probe::LAST, {}, 1, 1, 1, Game::GAME_WIN, 1, Game::SCREEN_WIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boots again for each row and writes that row's progress, so the stars won in one row do
        // not reach the next.
        enter(c.level, c.stored);
        struct Heard {
            std::string type;
            app::LevelResult result;
        };
        std::vector<Heard> heard;
        // Declared after heard, so at the end of a row, or on the early continue, it is destroyed
        // before the vector that the listeners write into. Keep this order.
        engine::Lifetime listening;
        for (const char* type : {Game::FINISH_LEVEL, Game::GAME_WIN, Game::GAME_LOSE})
            game().addEventListener(
                type,
                [&heard, type](engine::Event& e) {
                    // An event that carries no LevelResult is recorded with a score of -1, which
                    // no row expects. A missing result then fails the score comparison below
                    // instead of being read through a null pointer.
                    const auto* r = e.dataAs<app::LevelResult>();
                    heard.push_back({type, r ? *r : app::LevelResult{-1, false}});
                },
                listening.token());

        reachPlay();
        answer(c.right);
        // Either outcome ends the wait: the rows with a popup stay on the game screen and reach
        // the result phase, while the lost play moves to another screen.
        ASSERT_TRUE(waitUntil([&] { return phase() == "result" || screen() != Game::SCREEN_GAME; }, 3));
        host->advanceFrame();  // a screen switch applies at the next frame's safe point
        // Taken before any further waiting, so that it tells what plays right at the end of the
        // play and not what is left once the popup is armed.
        const std::vector<std::string> playing = sound().playingTags();
        const bool winSound = std::find(playing.begin(), playing.end(), "snd_game_win") != playing.end();
        EXPECT_EQ(app::LevelManager::instance().getLevelScore(c.level), c.storedAfter);
        if (c.popupStars < 0) {
            EXPECT_EQ(screen(), Game::SCREEN_LOSE);
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].type, Game::GAME_LOSE);
            EXPECT_FALSE(winSound) << "no win sound for a lost level";
            EXPECT_EQ(app::EndLevelPopup::current(), nullptr);
            EXPECT_TRUE(state()["popup"].is_null());
            continue;
        }
        EXPECT_TRUE(winSound);
        // Nothing is raised while the popup is up; the event belongs to the tap on "next". One
        // raised too early would fail here, and one raised twice would fail the size check after
        // the tap.
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(state()["popup"]["stars"], c.popupStars) << "the popup shows this play's stars";
        reachArmedPopup();
        EXPECT_EQ(gameScreen()->stars(), c.popupStars);
        ASSERT_TRUE(host->tapObject("nextButton"));
        ASSERT_TRUE(waitForScreen(c.screenAfter, 5)) << "screen " << screen();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, c.event);
        EXPECT_EQ(heard[0].result.score, c.passedScore) << "the best score is passed on";
        EXPECT_EQ(heard[0].result.gameWin, c.level == probe::LAST);
        EXPECT_EQ(app::LevelManager::instance().getLevelScore(c.level), c.storedAfter);
    }
}

TEST_F(LevelFlowTest, RetryBuildsANewPlayOnTheAssetsAlreadyLoaded) {
    enter(probe::UNTIMED);
    reachPlay();
    answer(1);
    reachArmedPopup();
    // Weak pointers, so the test itself keeps nothing of the old play alive. If one of them has
    // not expired after the retry, something in the game still holds the old object. The screen is
    // held the same way for the opposite check: it has to survive.
    std::weak_ptr<engine::DisplayObject> oldMap = gameScreen()->map()->sharedAs();
    std::weak_ptr<engine::DisplayObject> oldLevel = gameScreen()->level()->sharedAs();
    std::weak_ptr<engine::DisplayObject> oldHud = gameScreen()->hud()->sharedAs();
    std::weak_ptr<engine::DisplayObject> oldPopup = gameScreen()->popup()->sharedAs();
    const std::weak_ptr<engine::DisplayObject> theScreen = nav().activeScreen()->sharedAs();
    // Marks the place in the log before the retry. The first entry loads assets and may log them,
    // so only the lines added from here on are searched.
    const std::size_t linesBefore = engine::Log::lines().size();

    ASSERT_TRUE(host->tapObject("retryButton"));
    ASSERT_TRUE(waitForPhase("fadingIn", 1));
    EXPECT_EQ(theScreen.lock().get(), nav().activeScreen()) << "the same screen, built again";
    for (const auto* old : {&oldMap, &oldLevel, &oldHud, &oldPopup}) EXPECT_TRUE(old->expired());
    EXPECT_EQ(app::GameContext::hud().get(), gameScreen()->hud());
    EXPECT_EQ(state()["popup"], nullptr);
    EXPECT_EQ(state()["level"]["answered"], 0);
    EXPECT_FALSE(loader().loading());
    for (std::size_t i = linesBefore; i < engine::Log::lines().size(); ++i)
        EXPECT_EQ(engine::Log::lines()[i].find("AssetStore: adding"), std::string::npos)
            << engine::Log::lines()[i];

    // A new READY?/GO! and a new play.
    ASSERT_TRUE(waitForPhase("intro", 2));
    ASSERT_TRUE(waitUntil([&] { return host->findVisibleObject("alertReady") != nullptr; }));
    reachPlay();
    answer(3);
    reachArmedPopup();
    EXPECT_EQ(state()["popup"]["stars"], 3);
    // The first play stored 1 star and the retry won 3, so the better result has replaced the
    // first.
    EXPECT_EQ(app::LevelManager::instance().getLevelScore(0), 3);
}

// Frozen by the pause wherever it comes from, and going on from where it stopped.
TEST_F(LevelFlowTest, APauseDuringTheFadeInOrReadyGoFreezesItAndResumeGoesOn) {
    struct Moment {
        const char* name;
        const char* object;  // what moves
        double after;        // seconds after it appeared
        const char* how;     // "background", "back key", "pause button"
        bool alpha;          // its alpha moves (else its scale)
    };
    const Moment moments[] = {
        {"fade-in", app::ScreenGame::FADE_NAME, 0.5, "background", true},
        {"READY?", "alertReady", 0.3, "back key", false},
        {"GO!", "alertGo", 0.25, "pause button", false},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        enter(probe::UNTIMED);
        ASSERT_TRUE(waitUntil([&] { return host->findVisibleObject(m.object) != nullptr; }, 5));
        host->advanceTime(m.after);
        engine::DisplayObject* moving = host->findAnyObject(m.object);
        ASSERT_NE(moving, nullptr);
        // Reads through the raw pointer on each call, so it may be used only while the object is
        // alive. The frozen clock keeps it alive during the pause; after the resume the test has
        // to check again.
        const auto value = [&] { return m.alpha ? moving->alpha() : moving->scaleX(); };
        const std::string phaseBefore = phase();
        const float before = value();

        if (std::string(m.how) == "background") {
            host->background();
            // Compared exactly with the value read before: two seconds in the background must not
            // move the animation by even one frame.
            host->advanceTime(2);
            EXPECT_FLOAT_EQ(value(), before) << "nothing moves in the background";
            host->foreground();
        } else if (std::string(m.how) == "back key") {
            host->keyBack();
            // Gives the game a frame to act on the key before the pause is asserted.
            host->advanceFrame();
        } else {
            ASSERT_TRUE(host->tapObject("pauseButton"));
        }
        ASSERT_TRUE(app::GameContext::paused());
        EXPECT_EQ(pauseMenusOnStage(), 1);
        EXPECT_FALSE(app::GameContext::gameClockAttached());
        const float paused = value();
        host->advanceTime(3);
        EXPECT_FLOAT_EQ(value(), paused) << "frozen while paused";
        EXPECT_EQ(phase(), phaseBefore);
        // Looser than the check above, because the first value was read before the key or the tap,
        // and the animation may move a little until the pause takes hold. Once paused, three
        // seconds must change nothing.
        EXPECT_NEAR(paused, before, 0.1f) << "it stopped where it was";

        ASSERT_TRUE(host->tapObject("resumeButton"));
        EXPECT_FALSE(app::GameContext::paused());
        EXPECT_TRUE(app::GameContext::gameClockAttached());
        EXPECT_EQ(pauseMenusOnStage(), 0);
        // It goes on from where it stopped: one frame later it has moved a frame's worth at most.
        const float resumed = value();
        EXPECT_NEAR(resumed, paused, 0.1f);
        host->advanceFrames(3);
        // The animation may end within these three frames and its object may go. The addresses are
        // compared first, so that the old pointer is read only if the same object is still found
        // under that name.
        if (host->findAnyObject(m.object) == moving) {
            EXPECT_NE(value(), paused) << "it moves again";
        }
        reachPlay();
        EXPECT_TRUE(gameScreen()->hud()->touchable());
        EXPECT_TRUE(host->tapObject("pauseButton")) << "the pause button is heard again";
        EXPECT_TRUE(app::GameContext::paused());
    }
}

TEST_F(LevelFlowTest, ATimedPlayWarnsOnceAtFifteenSecondsAndEndsOnceAtTimeUp) {
    enter(probe::TIMED);
    reachPlay();
    EXPECT_TRUE(timebar().running());
    EXPECT_EQ(timebar().requestedTime(), probe::TIMED_DURATION);
    ASSERT_TRUE(host->tapObject("probeRight"));
    // The two counters go up only on the frame where an alert appears, because the shown flags
    // remember the frame before. An alert that stays for many frames counts once, and one that
    // leaves and comes back counts twice. The times start at -1, so an alert that never came
    // cannot pass for one seen at 0.
    int hurryUps = 0, timeUps = 0, hurryAt = -1, timeUpAt = -1;
    bool hurryShown = false, timeUpShown = false;
    const bool ended = waitUntil(
        [&] {
            // The condition runs once before each frame, so an alert is seen on the first frame it
            // exists and the bar is read at that moment.
            const bool hurry = host->findAnyObject("alertHurryUp") != nullptr;
            const bool up = host->findAnyObject("alertTimeUp") != nullptr;
            if (hurry && !hurryShown) {
                ++hurryUps;
                hurryAt = timebar().millisecondsToGo();
            }
            if (up && !timeUpShown) {
                ++timeUps;
                timeUpAt = timebar().millisecondsToGo();
                EXPECT_FALSE(host->tapObject("probeRight")) << "no answer after time up";
            }
            hurryShown = hurry;
            timeUpShown = up;
            return phase() == "result";
        },
        30);
    ASSERT_TRUE(ended) << "phase " << phase();
    EXPECT_EQ(hurryUps, 1);
    // With the step at 15 s, readings from 14981 to 15000 ms pass. Above that the warning came too
    // early, below it too late.
    EXPECT_LE(hurryAt, app::TimeBar::TIME_MIN_STEP);
    EXPECT_GT(hurryAt, app::TimeBar::TIME_MIN_STEP - 20) << "on the frame that crosses 15 s";
    EXPECT_EQ(timeUps, 1);
    EXPECT_EQ(timeUpAt, 0);
    EXPECT_EQ(probeLevel()->timeUps(), 1);
    EXPECT_FALSE(timebar().enabled());
    // One right answer before time up: a first play with one star shows the popup.
    EXPECT_EQ(state()["popup"]["stars"], 1);
}

TEST_F(LevelFlowTest, AfterTimeUpAPauseAndResumeLeaveTheHudUntouchable) {
    enter(probe::TIMED);
    reachPlay();
    // The bar's own flag is awaited, not the alert, so the test goes on as soon as the time has
    // run out.
    ASSERT_TRUE(waitUntil([&] { return timebar().timeUp(); }, 25));
    host->advanceTime(0.5);  // TIME'S UP! grows
    host->keyBack();
    host->advanceFrame();
    ASSERT_TRUE(app::GameContext::paused());
    ASSERT_TRUE(host->tapObject("resumeButton"));
    ASSERT_FALSE(app::GameContext::paused());
    // Resuming from an ordinary pause leaves the HUD touchable, as the test of the fade-in and
    // READY?/GO! checks. After time up the same resume must not switch it on again, because the
    // play is already over.
    EXPECT_FALSE(gameScreen()->hud()->touchable());
    EXPECT_FALSE(host->tapObject("pauseButton")) << "the pause button takes no touch after time up";
    // The back key still pauses, once.
    host->keyBack();
    host->advanceFrame();
    EXPECT_TRUE(app::GameContext::paused());
    EXPECT_EQ(pauseMenusOnStage(), 1);
    ASSERT_TRUE(host->tapObject("resumeButton"));
    EXPECT_FALSE(gameScreen()->hud()->touchable());
    // No star before time up: a first play ends on the lose screen.
    ASSERT_TRUE(waitForScreen(Game::SCREEN_LOSE, 5));
}

TEST_F(LevelFlowTest, TheBackgroundWhilePausedOpensNoSecondMenuAndCountsNoTime) {
    enter(probe::TIMED);
    reachPlay();
    host->advanceTime(1);
    ASSERT_TRUE(host->tapObject("pauseButton"));
    ASSERT_TRUE(app::GameContext::paused());
    // Read after the pause took hold, so the later comparison can be exact: neither the background
    // nor the second after it may take a millisecond.
    const int left = timebar().millisecondsToGo();
    EXPECT_FALSE(timebar().running());

    host->background();
    host->advanceTime(3);
    EXPECT_EQ(pauseMenusOnStage(), 1);
    host->foreground();
    host->advanceTime(1);
    EXPECT_EQ(pauseMenusOnStage(), 1);
    EXPECT_TRUE(app::GameContext::paused());
    EXPECT_FALSE(app::GameContext::gameClockAttached()) << "the menu keeps the game clock stopped";
    EXPECT_EQ(timebar().millisecondsToGo(), left);

    // The back key closes the menu; the bar goes on from where it stopped.
    host->keyBack();
    host->advanceFrame();
    EXPECT_FALSE(app::GameContext::paused());
    EXPECT_TRUE(app::GameContext::gameClockAttached());
    EXPECT_TRUE(timebar().running());
    // The frame that handles the key may already count some time, so 40 ms are allowed here, where
    // the checks made during the pause allow none.
    EXPECT_NEAR(timebar().millisecondsToGo(), left, 40);

    // Going to the background while playing pauses; nothing counts until the player resumes.
    host->background();
    EXPECT_TRUE(app::GameContext::paused());
    host->advanceTime(2);
    host->foreground();
    // Read once the game is back in front with the menu still open. The two seconds that follow
    // show that returning to the foreground alone does not start the bar again.
    const int away = timebar().millisecondsToGo();
    host->advanceTime(2);
    EXPECT_EQ(timebar().millisecondsToGo(), away);
    EXPECT_EQ(pauseMenusOnStage(), 1);
    // Leave: back to the world map.
    ASSERT_TRUE(host->tapObject("leaveButton"));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 5));
    EXPECT_FALSE(app::GameContext::paused());
    EXPECT_FALSE(GlobalContent::currentMode.has_value());
    EXPECT_EQ(app::ScoreManager::instance().currentScore(), 0);
}

TEST_F(LevelFlowTest, ALevelWhoseGameplayIsUnknownIsRefusedBackToTheWorldMap) {
    // The game screen shows for one frame only: it refuses the level as it opens.
    bootLevel(probe::UNKNOWN_GAMEPLAY, probe::progress(probe::UNKNOWN_GAMEPLAY));
    // The message is awaited before the world map, since that screen alone would not show that the
    // level was tried and turned down. The level is booted with bootLevel because enter insists on
    // reaching the game screen.
    ASSERT_TRUE(waitUntil([&] { return logCount("Level 2 names no known gameplay (\"Mystery\")") > 0; }, 30));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 30));
    EXPECT_EQ(logCount("Level 2 names no known gameplay (\"Mystery\")"), 1);
    EXPECT_TRUE(state()["level"].is_null());
    EXPECT_EQ(app::GameContext::hud(), nullptr);
    EXPECT_FALSE(GlobalContent::currentMode.has_value());
    EXPECT_FALSE(app::GameContext::paused());
}

TEST_F(LevelFlowTest, ALockedLevelAskedForOnTheCommandLineIsRefused) {
    bootLevel(probe::LAST, probe::progress(0));
    ASSERT_NE(entry->levelShortcut(), nullptr);
    // The request is settled some frames after the boot, so the test waits until the outcome is no
    // longer Waiting, whichever way it went. The next line then tells a refusal from the rest.
    ASSERT_TRUE(waitUntil(
        [&] { return entry->levelShortcut()->outcome() != app::LevelShortcut::Outcome::Waiting; }, 20));
    EXPECT_EQ(entry->levelShortcut()->outcome(), app::LevelShortcut::Outcome::Refused);
    EXPECT_TRUE(engine::Log::contains("Level 3 is not unlocked yet!"));
    EXPECT_TRUE(host->quitRequested());
    // Given 0, finish returns the refusal's own code, so whoever started the game with a locked
    // level can tell it from a normal run.
    EXPECT_EQ(entry->levelShortcut()->finish(0), app::LevelShortcut::REFUSED_EXIT_CODE);
    EXPECT_EQ(screen(), Game::SCREEN_WORLDMAP);
    EXPECT_EQ(app::LevelManager::instance().currentLevel(), 0);
}

// A tutorial of the tests: finished when asked.
class ProbeTuto : public app::Tuto {
public:
    // Does nothing with the level, so this tutorial does not end by itself and the test chooses
    // the moment by calling finishTuto.
    void init(app::Level&) override { ++inits; }
    int inits = 0;
};

// Knows a single tutorial and asks LevelManager whether it is still to be done. The stored name is
// therefore what stops the offer, as in the last part of the test below, and not anything
// remembered here.
class ProbeTutorials : public app::ITutoManager {
public:
    bool isAvailable(const std::string& name) const override {
        return name == "ProbeLevelTuto" && app::LevelManager::instance().isTutorialAvailable(name);
    }
    std::shared_ptr<app::Tuto> createTuto(const std::string& name) override {
        // Counted before the name is looked at, so a request for another name would show in the
        // count as well, although it gets null.
        ++created;
        return name == "ProbeLevelTuto" ? std::make_shared<ProbeTuto>() : nullptr;
    }
    int created = 0;
};

TEST_F(LevelFlowTest, TheTutorialIsOfferedUntilItIsDoneOnceAndNoneWithoutATutorialManager) {
    // Until the game has tutorials, no level offers one.
    enter(probe::UNTIMED);
    reachPlay();
    EXPECT_EQ(probeLevel()->tuto(), nullptr);

    // A new run starts with no tutorial manager: this one is installed while the screen fades in.
    enter(probe::UNTIMED);
    auto tutorials = std::make_shared<ProbeTutorials>();
    app::ITutoManager::install(tutorials);
    reachPlay();
    ASSERT_NE(probeLevel()->tuto(), nullptr);
    EXPECT_EQ(tutorials->created, 1);
    // The play ends before the tutorial: its name is not stored, and retry offers it again.
    answer(1);
    reachArmedPopup();
    // The default makes a missing list and an empty one equal: either way no tutorial has been
    // stored.
    EXPECT_EQ(state()["progress"].value("tutorials", nlohmann::json::array()).size(), 0u);
    ASSERT_TRUE(host->tapObject("retryButton"));
    reachPlay();
    ASSERT_NE(probeLevel()->tuto(), nullptr);
    EXPECT_EQ(tutorials->created, 2);
    // Done: it goes, its name is stored, and it is offered no more.
    std::weak_ptr<engine::DisplayObject> tuto = probeLevel()->tuto()->sharedAs();
    probeLevel()->tuto()->finishTuto();
    // The test holds only a weak pointer, so this shows that the level and the display list have
    // both let go of the tutorial.
    EXPECT_TRUE(tuto.expired());
    EXPECT_EQ(probeLevel()->tuto(), nullptr);
    EXPECT_EQ(state()["progress"]["tutorials"], nlohmann::json::array({"ProbeLevelTuto"}));
    answer(2);
    reachArmedPopup();
    ASSERT_TRUE(host->tapObject("retryButton"));
    reachPlay();
    EXPECT_EQ(probeLevel()->tuto(), nullptr);
    // Still 2, one for the first play and one for the first retry: the name is stored now, so the
    // second retry did not even ask for a tutorial to be made.
    EXPECT_EQ(tutorials->created, 2);
}

}  // namespace
