// The win and lose screens in the real game: their word, buttons, stars and sounds, and where their
// buttons lead.
#include "ResultsFixture.h"

#include "app/support/StandInMinigames.h"

#include "app/display/ButtonText.h"
#include "app/display/ButtonTitle.h"
#include "app/game/IGameAssets.h"

#include "framework/display/GameClock.h"
#include "framework/display/ScrollingBG.h"

#include "engine/animation/AnimationClock.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/text/TextField.h"

#include <cmath>
#include <set>
#include "app/game/GameContext.h"

using app::Game;
using app::ScreenLose;
using app::ScreenWin;

namespace {

// Brings the game to its lose or win screen through the fixture's helpers, then checks the screen
// by stepping the host's time and looking at scale, alpha, sounds and listeners, or by running a
// script. Elapsed time counts from the moment the screen appears, so the advances in a test add up
// and changing one shifts the checks after it. Both screens share a pattern: a word grows for two
// seconds while swaying, and buttons fade in afterwards.
class ResultScreensTest : public ResultsFixture {
protected:
    // The expected angle is computed from the game clock, not from when the screen opened, and
    // swings between -0.1 and 0.1. Call it right after a frame, while the word's rotation still
    // matches the clock.
    void expectSway(engine::DisplayObject& word) {
        const double t = framework::GameClock::get().elapsedTime();
        EXPECT_NEAR(word.rotation(), std::cos(t) * 0.1, 1e-4);
    }
};

TEST_F(ResultScreensTest, RetryPlaysTheLostLevelAgainAndLeaveGoesToTheTitle) {
    bootWith(progressRecord(2, 2, 1, {1, 1}));
    ASSERT_TRUE(lose(2));
    // At 3.5 s Retry is still fading in (it runs from 3 to 3.7 s), so the tap lands before it is
    // fully opaque.
    ASSERT_EQ(script("expect screen screenLose\n"
                     "wait 3.5\n"
                     "tap-object retryButton\n"
                     "wait-for screen screenGame 10\n"
                     "expect state progress.currentLevel 2\n"),
              0)
        << scriptErrors.str();
    EXPECT_TRUE(playing("clic")) << "Retry clicks";

    // The second defeat is made directly, by recording level 2 with no star and raising the event,
    // without going through lose() again.
    app::LevelManager::instance().finishLevel(2, 0);
    raise(Game::GAME_LOSE);
    ASSERT_EQ(script("expect screen screenLose\n"
                     "wait 4\n"
                     "tap-object leaveButton\n"
                     "expect screen screenLoading\n"),
              0)
        << scriptErrors.str();
    EXPECT_FALSE(playing("clic")) << "Leave is silent";
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    // Leaving does not move the player off the lost level.
    EXPECT_EQ(app::LevelManager::instance().currentLevel(), 2);
}

// The steps add up to this timeline: the word grows from 0 to 2 s, Retry fades in from 3 to 3.7 s
// and Leave from 3.5 to 4.2 s. The checks fall at 1, 2.05, 3.35, 3.85 and 4.25 s, either halfway
// through a change or just past its end.
TEST_F(ResultScreensTest, TheLoseWordGrowsAndSwaysThenRetryAndLeaveFadeIn) {
    bootWith(nullptr);
    ASSERT_TRUE(lose(0));
    auto& s = loseScreen();
    const float W = 1024, H = 768;
    EXPECT_TRUE(playing(ScreenLose::SOUND));
    EXPECT_EQ(sound().musicTag(), "") << "the level's music stops";
    EXPECT_EQ(s.background()->name(), ScreenLose::BACKGROUND);
    auto* word = s.word();
    EXPECT_EQ(word->field()->text(), "You lose!");
    EXPECT_EQ(word->x(), W / 2);
    EXPECT_EQ(word->y(), H / 2);
    EXPECT_LT(word->scaleX(), 0.01f);
    auto& retry = *s.retryButton();
    auto& leave = *s.leaveButton();
    EXPECT_EQ(centreOf(retry).x, W / 2);
    EXPECT_EQ(retry.y(), 0.75f * H);
    EXPECT_EQ(leave.y(), 0.75f * H + leave.height() + 10);
    EXPECT_EQ(retry.alpha(), 0);
    EXPECT_EQ(leave.alpha(), 0);

    host->advanceTime(1);
    EXPECT_NEAR(word->scaleX(), 0.5f, 0.03f);
    expectSway(*word);
    host->advanceTime(1.05);
    EXPECT_FLOAT_EQ(word->scaleX(), 1);
    // Retry 1 s after the growth, Leave half a second later, 0.7 s each.
    host->advanceTime(1.3);
    // At 3.35 s Retry is 0.35 s into its 0.7 s fade, hence about 0.5, and Leave has 0.15 s to wait
    // before it starts.
    EXPECT_NEAR(retry.alpha(), 0.5f, 0.1f);
    EXPECT_EQ(leave.alpha(), 0);
    expectSway(*word);
    host->advanceTime(0.5);
    EXPECT_FLOAT_EQ(retry.alpha(), 1);
    EXPECT_NEAR(leave.alpha(), 0.5f, 0.1f);
    // The background stays touchable as long as a fade is unfinished, and Leave's ends last.
    EXPECT_TRUE(s.listensToBackground());
    host->advanceTime(0.4);
    EXPECT_FLOAT_EQ(leave.alpha(), 1);
    EXPECT_FALSE(s.listensToBackground()) << "the end of the fades is the end state";
}

TEST_F(ResultScreensTest, ATouchOnTheBackgroundShowsBothButtonsAndTheLaterFadesChangeNothing) {
    bootWith(nullptr);
    ASSERT_TRUE(lose(0));
    auto& s = loseScreen();
    host->advanceTime(0.5);
    // The touch comes while the word is still growing, at a point away from the centred buttons,
    // so that it reaches the background.
    host->tap(60, 60);
    EXPECT_EQ(s.retryButton()->alpha(), 1);
    EXPECT_EQ(s.leaveButton()->alpha(), 1);
    EXPECT_FALSE(s.listensToBackground());
    // The fades were due at 3 and 3.5 s, and this loop runs to about 5 s. Keeping the lowest alpha
    // of either button catches even one frame in which a late fade starts again from 0.
    float lowest = 1;
    for (double t = 0; t < 4.5; t += host->frameTime()) {
        host->advanceFrame();
        lowest = std::min({lowest, s.retryButton()->alpha(), s.leaveButton()->alpha()});
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(screen(), Game::SCREEN_LOSE);
}

TEST_F(ResultScreensTest, TheLoseButtonsActAtOnceWhileStillTransparentAndTheBackKeyLeaves) {
    struct Case {
        const char* what;
        std::string expectedScreen;
        bool click;
    };
    for (const Case& c : {Case{"retry", Game::SCREEN_GAME, true}, Case{"leave", Game::SCREEN_LOADING, false},
                          Case{"back", Game::SCREEN_LOADING, false}}) {
        SCOPED_TRACE(c.what);
        bootWith(nullptr);
        ASSERT_TRUE(lose(0));
        auto& s = loseScreen();
        // At 0.2 s both buttons still have alpha 0, so the tap goes to a button that can't be seen
        // yet.
        host->advanceTime(0.2);
        const std::string what = c.what;
        if (what == "back") {
            host->keyBack();
            host->advanceFrame();
        } else {
            // The casts give both arms of the conditional the same type, whatever the classes of
            // the two buttons.
            const auto p = centreOf(what == "retry" ? static_cast<engine::DisplayObject&>(*s.retryButton())
                                                    : static_cast<engine::DisplayObject&>(*s.leaveButton()));
            host->tap(p.x, p.y);
        }
        EXPECT_EQ(screen(), c.expectedScreen);
        EXPECT_EQ(playing("clic"), c.click);
        if (c.expectedScreen == Game::SCREEN_LOADING) {
            EXPECT_TRUE(waitForScreen(Game::SCREEN_TITLE));
        }
        // Each case boots a new game, so the previous one is taken down here. gtest calls TearDown
        // again after the test, so it has to bear running twice in a row.
        TearDown();
    }
}

TEST_F(ResultScreensTest, WinningTheLastLevelShowsTheWinScreenWhoseButtonLeadsToTheTitle) {
    bootWith(atTheLastLevel());
    ASSERT_TRUE(winTheCampaign());
    ASSERT_EQ(script("expect screen screenWin\n"
                     // Nothing defines the mode's properties: the count of finished modes is only logged.
                     "expect log Achievement property \"mode_finished\" is null\n"
                     "wait 4.3\n"
                     "expect object replayButton\n"
                     "tap-object replayButton\n"
                     "wait-for screen screenTitle 10\n"),
              0)
        << scriptErrors.str();
}

TEST_F(ResultScreensTest, TheWinWordGrowsThenTheButtonFadesInWhileStarsBurstEverySecond) {
    bootWith(atTheLastLevel());
    ASSERT_TRUE(winTheCampaign());
    auto& s = winScreen();
    const float W = 1024, H = 768;
    EXPECT_TRUE(playing(ScreenWin::SOUND));
    EXPECT_EQ(sound().musicTag(), "");
    EXPECT_EQ(s.background()->name(), ScreenWin::BACKGROUND);
    EXPECT_EQ(s.word()->field()->text(), "You win!");
    auto& button = *s.button();
    EXPECT_EQ(dynamic_cast<engine::TextField*>(button.label())->text(), "Play Again");
    EXPECT_EQ(centreOf(button).x, W / 2);
    EXPECT_EQ(button.y(), 0.75f * H + button.height() + 10);
    EXPECT_EQ(button.alpha(), 0);
    auto* stars = s.stars();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->parent(), &s);
    EXPECT_EQ(s.getChildIndex(stars), s.numChildren() - 1) << "the stars on top";

    // A burst is recognised by the emitter moving. The start values of -1 lie off the screen, so
    // the first place counts as a move, and bursts at about 0, 1, 2, 3, 4, 5 and 6 s make seven
    // within 6.5 s.
    std::set<std::pair<int, int>> places;
    int bursts = 0;
    double sinceBurst = 0;
    float lastX = -1, lastY = -1;
    for (double t = 0; t < 6.5; t += host->frameTime()) {
        host->advanceFrame();
        sinceBurst += host->frameTime();
        if (stars->emitterX() != lastX || stars->emitterY() != lastY) {
            lastX = stars->emitterX();
            lastY = stars->emitterY();
            EXPECT_TRUE(lastX >= 0 && lastX < W && lastY >= 0 && lastY < H) << lastX << ", " << lastY;
            places.insert({static_cast<int>(lastX), static_cast<int>(lastY)});
            ++bursts;
            sinceBurst = 0;
        }
        // Each burst lasts 0.3 s.
        if (sinceBurst > 0.35 && sinceBurst < 0.9) {
            EXPECT_FALSE(stars->isEmitting()) << "at " << t;
        }
        // Time moves in whole frames, so each moment is given as a small window, and only frames
        // falling inside it are checked.
        if (t > 0.98 && t < 1.0) {
            EXPECT_NEAR(s.word()->scaleX(), 0.5f, 0.03f);
        }
        if (t > 2.05 && t < 2.1) {
            EXPECT_FLOAT_EQ(s.word()->scaleX(), 1);
        }
        if (t > 2.1 && t < 3.4) {
            EXPECT_EQ(button.alpha(), 0) << "at " << t;
        }
    }
    EXPECT_EQ(bursts, 7) << "the first, then one a second";
    EXPECT_EQ(places.size(), 7u);
    EXPECT_FLOAT_EQ(button.alpha(), 1);
    expectSway(*s.word());

    // Leaving lets the timer and the stars go.
    std::weak_ptr<engine::DisplayObject> weakStars = stars->sharedAs();
    // Taken before leaving, so that the count at the title shows one timer fewer: the one behind
    // the bursts. The weak pointer doesn't keep the stars alive; the raw pointer and the screen
    // reference must not be used after the change.
    const int timers = host->runtime().runningTimerCount();
    host->keyBack();
    // The back key clicks here, unlike on the lose screen, where it is silent.
    EXPECT_TRUE(playing("clic"));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    EXPECT_TRUE(weakStars.expired());
    EXPECT_EQ(host->runtime().runningTimerCount(), timers - 1);
}

TEST_F(ResultScreensTest, TheWinScreenOverAMinigameWithoutTheGameAtlasStandsOnAPlainSky) {
    const StandInMinigames standIns;
    bootWith(progressRecord(1, 1, 0, {1}));
    ASSERT_TRUE(toLevel(1));
    app::LevelManager::instance().finishLevel(1, 1);
    raise(Game::FINISH_LEVEL);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_MINIGAME));
    // The case depends on this: with the atlas loaded, the screen would have its picture and the
    // plain background would not be needed.
    ASSERT_FALSE(app::GameContext::assets()->hasTextureAtlas("game"));
    raise(Game::GAME_WIN);
    ASSERT_EQ(screen(), Game::SCREEN_WIN);
    EXPECT_TRUE(
        engine::Log::contains("Texture \"blue_background\" is not loaded; a plain background stands in"));
    host->advanceTime(4.3);
    ASSERT_TRUE(host->tapObject("replayButton"));
    EXPECT_TRUE(waitForScreen(Game::SCREEN_TITLE));
}

}  // namespace
