// The minigame screen and what every minigame shares, played with the tests' own minigame through
// the real game: the screen's layers, the fade-in before the start, the end counted for the
// achievements unless lost, the fade-out to the world map, pauses from the HUD, the back key and the
// background, leaving through the pause menu, and the way the campaign leads there (or not).
#include "MinigameFixture.h"

#include "app/display/ButtonRoundPause.h"
#include "app/game/GlobalContent.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/levels/Level.h"
#include "app/game/ui/HUD.h"
#include "app/minigames/AAlertBlimboBaseball.h"
#include "app/minigames/AAlertZedidoDavanna.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include <vector>

using app::Game;
using app::GlobalContent;
using app::ScreenMinigame;

namespace {

// Plays the tests' own minigame inside the real minigame screen and follows it from the fade-in to
// the world map. The probe counts its starts, pauses and resumes, and its sliding square shows
// whether its clock runs. Flow events are caught at Game with their simulated time, so that delays
// can be measured between frames. Most tests open the minigame directly; the campaign test reaches
// it by finishing a level. Pointers from probeGame() hold only until the screen lets the game go.
class MinigameScreenTest : public MinigameFixture {
protected:
    // Needs a current minigame screen, so it is called after openMinigame() has succeeded.
    engine::DisplayObjectContainer& screenObject() { return *minigameScreen(); }
    bool unlocked(const std::string& name) {
        const auto names = app::AchievementsManager::instance().unlockedAchievements();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // Counts lines that contain the text, not occurrences: a line holding it twice counts once.
    // Callers expect exactly 1, so a repeated message fails too.
    int logCount(const std::string& text) {
        const auto& lines = engine::Log::lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != l.npos; }));
    }
    /// Records the flow events that reach Game, with the time they came.
    struct Heard {
        std::string type;
        double time;
    };
    // The listeners keep a reference to the vector and last as long as the owner's token. Declare
    // the vector before the Lifetime: locals are destroyed in reverse order, so the listeners go
    // first.
    void listenToFlow(std::vector<Heard>& heard, engine::Lifetime& owner) {
        for (const char* type :
             {Game::FINISH_MINIGAME, Game::BACK_TO_WORLDMAP, app::AMinigame::MINIGAME_FADE_OUT_COMPLETE})
            game().addEventListener(
                type,
                [this, &heard, type](engine::Event&) {
                    heard.push_back({type, host->time()});
                },
                owner.token());
    }
    static bool has(const std::vector<Heard>& heard, const std::string& type) {
        return std::any_of(heard.begin(), heard.end(), [&](const Heard& h) { return h.type == type; });
    }
};

// An alert of each base that records when it has finished.
class ProbeBaseballAlert : public app::AAlertBlimboBaseball {
public:
    // The flag is held by reference and written when the animation ends, so it must outlive the
    // alert.
    explicit ProbeBaseballAlert(bool& finished) : AAlertBlimboBaseball("Probe"), _finished(finished) {}
    // Relies on the text being the last child; the cast gives null if something else is on top.
    engine::TextField* text() { return dynamic_cast<engine::TextField*>(getChildAt(numChildren() - 1)); }

protected:
    void _onAnimationFinish() override { _finished = true; }

private:
    bool& _finished;
};

class ProbeSavannaAlert : public app::AAlertZedidoDavanna {
public:
    ProbeSavannaAlert(bool& finished, double grow) : AAlertZedidoDavanna("Probe"), _finished(finished) {
        // Set in the constructor body, once the base is built and before the alert joins the
        // screen, so the growth runs with this length.
        _growDuration = grow;
    }
    engine::TextField* text() { return dynamic_cast<engine::TextField*>(getChildAt(numChildren() - 1)); }

protected:
    void _onAnimationFinish() override { _finished = true; }

private:
    bool& _finished;
};

}  // namespace

TEST_F(MinigameScreenTest, TheGameTheHudAndTheBlackFadeThenTheStartOnceTheBlackHasGone) {
    openMinigame(ProbeMinigame::NAME);
    ProbeMinigame* game = probeGame();
    ASSERT_NE(game, nullptr);
    // Bottom to top: the game, the HUD (in the HUD slot), the black.
    auto& s = screenObject();
    ASSERT_EQ(s.numChildren(), 3);
    EXPECT_EQ(s.getChildAt(0), game);
    EXPECT_EQ(s.getChildAt(1), minigameScreen()->hud());
    EXPECT_EQ(app::GameContext::hud().get(), minigameScreen()->hud());
    EXPECT_EQ(s.getChildAt(2)->name(), ScreenMinigame::FADE_NAME);
    EXPECT_FALSE(s.getChildAt(2)->touchable()) << "the black must not stand in the way of the pause button";
    ASSERT_EQ(minigameScreen()->pausableElements().size(), 1u);
    // The HUD is not in the list: the screen pauses the minigame and handles the HUD apart from
    // it.
    EXPECT_EQ(minigameScreen()->pausableElements()[0].get(), game);
    EXPECT_EQ(minigameScreen()->minigameName(), ProbeMinigame::NAME);
    EXPECT_EQ(GlobalContent::currentTheme, ProbeMinigame::THEME);
    EXPECT_EQ(GlobalContent::currentMode, GlobalContent::MODE_GAME) << "as after a level";
    EXPECT_TRUE(game->clockAttached());
    // Compares the whole object, so an extra or missing key fails as well as a wrong value.
    EXPECT_EQ(minigameState(),
              (nlohmann::json{{"theme", "savanna"}, {"phase", "intro"}, {"defeat", false}, {"starts", 0}}));
    EXPECT_NE(host->findObject(app::HUD::PAUSE_BUTTON_NAME), nullptr);

    // 1 s of black on the game clock, then the start, once.
    const double shown = host->time();
    ASSERT_TRUE(waitUntil([&] { return game->starts() > 0; }, 3));
    // The start is seen only at a frame's end, hence a margin of two frames, about 33 ms at 60
    // frames a second.
    EXPECT_NEAR(host->time() - shown, ScreenMinigame::FADE_IN_DURATION, 2 * host->frameTime());
    EXPECT_EQ(host->findAnyObject(ScreenMinigame::FADE_NAME), nullptr);
    // The black is taken out of the screen, not just made transparent: three children become two.
    EXPECT_EQ(s.numChildren(), 2);
    EXPECT_EQ(phase(), "playing");
    // A further second gives a repeated start time to show itself.
    host->advanceTime(1);
    EXPECT_EQ(game->starts(), 1);
    // Its play runs on its own clock: the square slides.
    EXPECT_GT(game->square().x(), 0);
    // A phase of its own shows until the end.
    game->setOwnPhase("sliding");
    // The game's own phase replaces "playing" in the state; the finished game reports "ending"
    // instead, as the next test shows.
    EXPECT_EQ(phase(), "sliding");
}

TEST_F(MinigameScreenTest, TheEndCountsAWonGameButNotALostOneThenFadesOutToTheWorldMap) {
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "won");
        openMinigame(ProbeMinigame::NAME);
        // Set in each pass, since openMinigame() boots the game anew.
        app::AchievementsManager::instance().enabled = true;
        std::vector<Heard> heard;
        engine::Lifetime listening;
        listenToFlow(heard, listening);
        ASSERT_TRUE(waitForPhase("playing", 3));
        ProbeMinigame* probe = probeGame();
        // A weak pointer watches the game without keeping it alive; a shared one would make the
        // expiry check below fail.
        std::weak_ptr<engine::DisplayObject> gone = probe->sharedAs<engine::DisplayObject>();
        int ends = 0;
        // END_LEVEL does not bubble, so it is heard on the game itself and not at Game like the
        // flow events.
        probe->addEventListener(
            app::Level::END_LEVEL,
            [&ends](engine::Event& e) {
                ++ends;
                EXPECT_FALSE(e.bubbles());
            },
            listening.token());

        probe->finish(lost);
        // The second call must change nothing: neither another END_LEVEL nor another count.
        probe->finish(lost);
        EXPECT_EQ(ends, 1) << "a game ends once";
        EXPECT_EQ(phase(), "ending");
        EXPECT_EQ(minigameState()["defeat"], lost);
        // Counted, checked for the theme and untagged, then the counter reset for the next game.
        EXPECT_EQ(unlocked("minigame_savanna_finished"), !lost);
        // The counter is back at 0 whether the game was won or lost, so the achievement is what
        // tells the two apart.
        EXPECT_EQ(app::AchievementsManager::instance().getPropValue(ScreenMinigame::FINISHED_PROPERTY), 0);

        // 1 s, then 0.75 s to black; the game goes, then the two events in order.
        const double ended = host->time();
        // The screen stops taking touches when the fade-out begins, which marks the end of the
        // delay.
        ASSERT_TRUE(waitUntil([&] { return !minigameScreen()->touchable(); }, 2));
        EXPECT_NEAR(host->time() - ended, ScreenMinigame::END_DELAY, 2 * host->frameTime());
        auto* fade = dynamic_cast<engine::Quad*>(host->findAnyObject(ScreenMinigame::FADE_NAME));
        ASSERT_NE(fade, nullptr);
        // The black has only just been added, so it must still be almost transparent.
        EXPECT_LT(fade->alpha(), 0.1f);
        ASSERT_TRUE(waitUntil([&] { return has(heard, Game::FINISH_MINIGAME); }, 2));
        // Both spans count from the end of the game: 1 + 0.75 = 1.75 s.
        EXPECT_NEAR(host->time() - ended, ScreenMinigame::END_DELAY + ScreenMinigame::FADE_OUT_DURATION,
                    2 * host->frameTime());
        // FINISH_MINIGAME answers MINIGAME_FADE_OUT_COMPLETE on the screen, so both reach Game together.
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_TRUE(has(heard, app::AMinigame::MINIGAME_FADE_OUT_COMPLETE));
        EXPECT_EQ(heard[0].time, heard[1].time);
        // The game is gone while its screen still stands, so `probe` must not be used from here
        // on. The screen itself goes on answering the phase and the defeat.
        EXPECT_EQ(minigameScreen()->minigame(), nullptr);
        EXPECT_EQ(host->findAnyObject(ScreenMinigame::FADE_NAME), nullptr);
        EXPECT_EQ(phase(), "ended");
        EXPECT_EQ(minigameState()["defeat"], lost);
        EXPECT_TRUE(gone.expired()) << "the game outlived its fade-out";

        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 10));
        EXPECT_TRUE(state()["minigame"].is_null());
        EXPECT_FALSE(GlobalContent::currentTheme.has_value());
        // The normal end reaches the world map through FINISH_MINIGAME; BACK_TO_WORLDMAP belongs
        // to leaving early.
        EXPECT_FALSE(has(heard, Game::BACK_TO_WORLDMAP));
    }
}

TEST_F(MinigameScreenTest, PauseFromTheHudTheBackKeyOrTheBackgroundFreezesTheGameUntilResume) {
    enum class Way { PauseButton, BackKey, Background };
    struct Case {
        const char* name;
        Way pause;
        bool resumeByBackKey;
    };
    // Covers three ways to pause and two to resume; each case must leave the same state behind.
    for (const Case& c : {Case{"pause button, resume button", Way::PauseButton, false},
                          Case{"back key, back key", Way::BackKey, true},
                          Case{"background, resume button", Way::Background, false}}) {
        SCOPED_TRACE(c.name);
        openMinigame(ProbeMinigame::NAME);
        ASSERT_TRUE(waitForPhase("playing", 3));
        ProbeMinigame* probe = probeGame();
        host->advanceTime(1);  // the pause button has faded in

        switch (c.pause) {
            case Way::PauseButton:
                ASSERT_TRUE(host->tapObject(app::HUD::PAUSE_BUTTON_NAME));
                break;
            case Way::BackKey:
                // The key is followed by a frame before the menu is looked for.
                host->keyBack();
                host->advanceFrame();
                break;
            case Way::Background:
                host->background();
                host->advanceFrame();
                // The menu must still be open after the return: coming back to the foreground does
                // not resume the game.
                host->foreground();
                host->advanceFrame();
                break;
        }
        ASSERT_NE(menu(), nullptr);
        EXPECT_TRUE(state()["paused"].get<bool>());
        EXPECT_EQ(probe->pauses(), 1);
        // Two clocks stop: the minigame's own, which moves the square, and the shared game clock,
        // which runs the fades.
        EXPECT_FALSE(probe->clockAttached());
        EXPECT_FALSE(app::GameContext::gameClockAttached());
        EXPECT_FALSE(minigameScreen()->hud()->touchable());
        EXPECT_TRUE(minigameScreen()->pausing());
        const float x = probe->square().x();
        host->advanceTime(1);
        // Exact equality, since even one frame of play would move the square.
        EXPECT_EQ(probe->square().x(), x) << "the game's clock ran under the menu";
        // Asking again while the menu is open gives no second menu.
        host->background();
        host->advanceFrame();
        host->foreground();
        host->advanceFrame();
        // Still one pause: a second call to the game's pause would raise the count even if no
        // second menu showed.
        EXPECT_EQ(probe->pauses(), 1);

        if (c.resumeByBackKey) {
            host->keyBack();
            host->advanceFrame();
        } else {
            ASSERT_TRUE(host->tapObject("resumeButton"));
        }
        EXPECT_EQ(game().pauseMenu(), nullptr);
        EXPECT_FALSE(state()["paused"].get<bool>());
        EXPECT_EQ(probe->resumes(), 1);
        EXPECT_TRUE(probe->clockAttached());
        EXPECT_TRUE(app::GameContext::gameClockAttached());
        EXPECT_TRUE(minigameScreen()->hud()->touchable());
        host->advanceTime(0.5);
        EXPECT_GT(probe->square().x(), x);
        // The HUD's button and the back key pause again.
        ASSERT_TRUE(host->tapObject(app::HUD::PAUSE_BUTTON_NAME));
        // The counts follow the taps and keys: paused by the button (2 pauses), resumed by the
        // back key (2 resumes), paused by the back key (3 pauses). The key thus works both ways.
        EXPECT_EQ(probe->pauses(), 2);
        host->keyBack();
        host->advanceFrame();
        EXPECT_EQ(probe->resumes(), 2);
        host->keyBack();
        host->advanceFrame();
        EXPECT_EQ(probe->pauses(), 3);
    }
}

TEST_F(MinigameScreenTest, PausedDuringTheFadeInTheGameStartsOnlyWhenTheFadeHasRunItsCourse) {
    openMinigame(ProbeMinigame::NAME);
    ProbeMinigame* probe = probeGame();
    // Half of the 1 s fade-in, so the pause falls while the black is still showing.
    host->advanceTime(0.5);
    host->keyBack();
    host->advanceFrame();
    ASSERT_NE(menu(), nullptr);
    // Far longer than the half second left, so a fade running under the menu would have started
    // the game.
    host->advanceTime(3);
    EXPECT_EQ(probe->starts(), 0) << "the fade-in runs on the game clock, which the menu stops";
    EXPECT_NE(host->findAnyObject(ScreenMinigame::FADE_NAME), nullptr);
    ASSERT_TRUE(host->tapObject("resumeButton"));
    const double resumed = host->time();
    ASSERT_TRUE(waitUntil([&] { return probe->starts() > 0; }, 2));
    // Only the rest of the fade remains after the resume; it does not begin again. The margin is
    // three frames because the back key's frame comes on top of the 0.5 s.
    EXPECT_NEAR(host->time() - resumed, 0.5, 3 * host->frameTime());
}

TEST_F(MinigameScreenTest, LeavingThroughThePauseMenuGoesToTheWorldMapWithoutCountingTheGame) {
    for (const bool endWhileLeaving : {false, true}) {
        SCOPED_TRACE(endWhileLeaving ? "the game reports its end while the world map loads" : "leave");
        openMinigame(ProbeMinigame::NAME);
        app::AchievementsManager::instance().enabled = true;
        std::vector<Heard> heard;
        engine::Lifetime listening;
        listenToFlow(heard, listening);
        ASSERT_TRUE(waitForPhase("playing", 3));
        host->advanceTime(1);
        if (!endWhileLeaving) {
            ASSERT_TRUE(host->tapObject(app::HUD::PAUSE_BUTTON_NAME));
            ASSERT_TRUE(host->tapObject("leaveButton"));
        } else {
            // What Leave raises, the world map then asked for; the game is still there until the switch.
            ProbeMinigame* probe = probeGame();
            // Dispatched with bubbling on, so it travels from the screen up to Game, as the flow
            // needs.
            minigameScreen()->dispatchEventWith(Game::BACK_TO_WORLDMAP, true);
            EXPECT_FALSE(probe->clockAttached()) << "the game stands still until it goes";
            EXPECT_FALSE(minigameScreen()->touchable());
            // An end reported this late must be ignored: no FINISH_MINIGAME and no achievement, as
            // checked below.
            probe->finish(false);
            host->keyBack();
            host->advanceFrame();
            EXPECT_EQ(menu(), nullptr) << "no pause on the way out";
        }
        EXPECT_TRUE(has(heard, Game::BACK_TO_WORLDMAP));
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 10));
        // Longer than the 1.75 s between an end and FINISH_MINIGAME, so a late event would be
        // caught.
        host->advanceTime(3);
        EXPECT_FALSE(has(heard, Game::FINISH_MINIGAME));
        EXPECT_FALSE(unlocked("minigame_savanna_finished"));
        EXPECT_FALSE(GlobalContent::currentTheme.has_value());
        EXPECT_FALSE(GlobalContent::currentMode.has_value());
    }
}

TEST_F(MinigameScreenTest, TheCampaignLeadsToTheMinigameItsRecordNamesAndOnlyThere) {
    struct Case {
        const char* name;
        int level;
        const char* screenAfterNext;
        // Null when no line is expected, which skips the log check.
        const char* log;  // a line the flow logs, if any
    };
    const Case cases[] = {
        {"a level followed by the tests' minigame", minigames::PROBE_AFTER, Game::SCREEN_MINIGAME, nullptr},
        {"a minigame nobody plays", minigames::UNKNOWN_AFTER, Game::SCREEN_WORLDMAP,
         "Level 1 names no known minigame (\"Cricket\"): straight to the world map"},
        {"the last level: its minigame is never played", minigames::LAST, Game::SCREEN_WIN, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootLevel(c.level);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME, 30));
        // Plays the level through: three taps on the right answer, then the next button once the
        // panel shows.
        run("wait-for object probeRight 5\ntap-object probeRight\ntap-object probeRight\ntap-object "
            "probeRight\n"
            "wait-for object probePanelValue 5\ntap-object nextButton\n");
        // Remembers whether the minigame screen was seen on any frame, so that a brief showing on
        // the way to another screen is caught.
        bool minigameShown = false;
        ASSERT_TRUE(waitUntil(
            [&] {
                minigameShown = minigameShown || screen() == Game::SCREEN_MINIGAME;
                // The screen's name alone is not enough: the loader must have finished before the
                // state is read.
                return screen() == c.screenAfterNext && !loader().loading();
            },
            15))
            << "screen " << screen();
        EXPECT_EQ(minigameShown, std::string(c.screenAfterNext) == Game::SCREEN_MINIGAME);
        if (c.log) {
            EXPECT_EQ(logCount(c.log), 1);
        }
        // The two other cases end here, as they have no minigame to play.
        if (std::string(c.screenAfterNext) != Game::SCREEN_MINIGAME) continue;
        // The minigame of the level just finished, the campaign already one level further.
        EXPECT_EQ(state()["progress"]["currentLevel"], c.level + 1);
        // With PROBE_AFTER at 2, the campaign is already at level 3, yet the minigame is the one
        // named by level 2.
        ASSERT_NE(probeGame(), nullptr);
        ASSERT_TRUE(waitForPhase("playing", 3));
        probeGame()->finish(false);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 10));
        // Finishing the minigame must not move the campaign on a second time.
        EXPECT_EQ(state()["progress"]["currentLevel"], c.level + 1);
    }
}

TEST_F(MinigameScreenTest, AMinigameThatCannotBeBuiltSendsThePlayerStraightOnToTheWorldMap) {
    struct Case {
        const char* name;
        const char* log;
    };
    // Two different refusals: a name that yields no minigame, and one whose construction fails
    // with the reason quoted in the log.
    for (const Case& c : {Case{"Broken", "No known minigame \"Broken\": straight to the world map"},
                          Case{"Throwing",
                               "The minigame \"Throwing\" cannot be built (no field to play on): "
                               "straight to the world map"}}) {
        SCOPED_TRACE(c.name);
        // Only boots: openMinigame() would wait for the screen to be shown, while here it is
        // examined as soon as it exists, before it moves on.
        bootMinigame(c.name);
        ASSERT_TRUE(waitUntil([&] { return minigameScreen() != nullptr; }, 30));
        EXPECT_TRUE(minigameScreen()->refused());
        EXPECT_EQ(minigameScreen()->minigame(), nullptr);
        EXPECT_TRUE(state()["minigame"].is_null());
        EXPECT_EQ(logCount(c.log), 1);
        // Nothing to pause.
        host->keyBack();
        host->advanceFrame();
        EXPECT_EQ(menu(), nullptr);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 10));
    }
}

TEST_F(MinigameScreenTest, TheGamesOwnClockRunsOnlyWhileItIsOnTheStageAndNotPaused) {
    openMinigame(ProbeMinigame::NAME);
    ASSERT_TRUE(waitForPhase("playing", 3));
    ProbeMinigame* probe = probeGame();
    // Shares ownership of the clock, so that it can still be examined after the game has left the
    // stage.
    auto clock = probe->clockPtr();
    EXPECT_TRUE(host->stage().clock().contains(clock.get()));
    // Its pause stops its own clock, not the game clock: a tween there still runs.
    auto marker = std::make_shared<engine::Quad>(10, 10);
    probe->addChild(marker);
    framework::GameClock::get().tween(*marker, 1, {.x = 100.0f});
    // Called on the game directly, without the menu, so the shared game clock keeps running and
    // the marker's tween goes on.
    probe->pause();
    EXPECT_FALSE(host->stage().clock().contains(clock.get()));
    const float x = probe->square().x();
    host->advanceTime(0.5);
    EXPECT_EQ(probe->square().x(), x);
    EXPECT_GT(marker->x(), 0);
    probe->resume();
    EXPECT_TRUE(host->stage().clock().contains(clock.get()));
    host->advanceTime(0.2);
    EXPECT_GT(probe->square().x(), x);

    // Off the stage it is over for good: its play, its children and its listeners go.
    const auto self = probe->sharedAs<ProbeMinigame>();
    self->removeFromParent();
    EXPECT_FALSE(host->stage().clock().contains(clock.get()));
    // Equal to an empty census: no animation is left on the clock, so nothing holds on to the game
    // through it.
    EXPECT_EQ(clock->census(), engine::AnimationClock::Census{});
    EXPECT_EQ(self->numChildren(), 0);
    EXPECT_TRUE(self->square().isDisposed());
    EXPECT_EQ(self->listenerCount(), 0);
    // Leaving the stage is final: the later resume must not attach the clock again.
    self->resume();
    EXPECT_FALSE(self->clockAttached()) << "a game off the stage never runs again";
}

TEST_F(MinigameScreenTest, TheAnnouncementsGrowAndFadeOnTheGameClockThenFinish) {
    openMinigame(ProbeMinigame::NAME);
    ASSERT_TRUE(waitForPhase("playing", 3));
    // Halved as whole numbers, 1024 by 768 giving 512 and 384, so the particles' position can be
    // compared exactly.
    const float cx = static_cast<float>(static_cast<int>(app::GameContext::stage().width) >> 1);
    const float cy = static_cast<float>(static_cast<int>(app::GameContext::stage().height) >> 1);

    // Baseball's: half a second, then the stars and 0.8 s of growth, the fade in its last 0.2 s... after it.
    bool finished = false;
    auto alert = std::make_shared<ProbeBaseballAlert>(finished);
    EXPECT_FALSE(alert->touchable());
    ASSERT_NE(alert->particles(), nullptr);
    EXPECT_EQ(alert->particles()->x(), cx);
    EXPECT_EQ(alert->particles()->y(), cy);
    minigameScreen()->addChild(alert);
    engine::TextField* text = alert->text();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Probe");
    EXPECT_EQ(text->scaleX(), 0);
    EXPECT_TRUE(framework::GameClock::get().contains(alert->particles().get()));
    // Not the minigame's clock: pausing the game does not hold it.
    probeGame()->pause();
    // At 0.45 s the opening half second is not over: no growth and no stars yet.
    host->advanceTime(0.45);
    EXPECT_EQ(text->scaleX(), 0);
    EXPECT_FALSE(alert->particles()->isEmitting());
    // At 0.55 s the stars have begun.
    host->advanceTime(0.1);
    EXPECT_TRUE(alert->particles()->isEmitting());
    // At 1.3 s, that is 0.5 + 0.8, the text is at full size and the fade has barely begun, so it
    // is still mostly opaque.
    host->advanceTime(0.75);
    EXPECT_NEAR(text->scaleX(), 1, 0.02);
    EXPECT_GT(text->alpha(), 0.5f);
    EXPECT_FALSE(finished);
    // At 1.55 s the 0.2 s of fade, due to end at 1.5 s, is over and the finish hook has run.
    host->advanceTime(0.25);
    EXPECT_TRUE(finished);
    EXPECT_EQ(text->alpha(), 0);
    alert->removeFromParent(true);
    // Disposing of the alert must also take its particles off the game clock, or they would go on
    // being advanced.
    EXPECT_FALSE(framework::GameClock::get().contains(alert->particles().get()));

    // Savanna's: the stars at once, the growth of its own length, then 0.2 s of fade.
    bool done = false;
    auto savanna = std::make_shared<ProbeSavannaAlert>(done, 0.5);
    EXPECT_EQ(savanna->fadeDuration(), app::AAlertZedidoDavanna::ALERT_TWEEN_2_DURATION);
    minigameScreen()->addChild(savanna);
    EXPECT_TRUE(savanna->particles()->isEmitting());
    host->advanceTime(0.5);
    EXPECT_NEAR(savanna->text()->scaleX(), 1, 0.02);
    EXPECT_FALSE(done);
    // The game clock stopped (the pause menu's doing) holds it.
    app::GameContext::detachGameClock();
    // Five times the length of the fade, so a fade that ignored the stopped clock would have
    // finished.
    host->advanceTime(1);
    EXPECT_FALSE(done);
    app::GameContext::attachGameClock();
    // A little more than the 0.2 s of fade, which goes on from where it was held.
    host->advanceTime(0.25);
    EXPECT_TRUE(done);
    savanna->removeFromParent(true);
    probeGame()->resume();
}
