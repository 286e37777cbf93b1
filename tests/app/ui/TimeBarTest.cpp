// The time bar of timed levels: it counts on frames, warns once when 15 s are left and once when
// time is up, lasts its limit at any frame rate, is frozen by its own pause only, and shakes on the
// game clock.
#include "HudFixture.h"

#include "app/game/ui/TimeBar.h"

#include "framework/display/Half.h"

#include "engine/display/Image.h"

#include <cmath>
#include <numbers>

using app::Game;
using app::TimeBar;

namespace {

// Drives a TimeBar by itself, with no HUD around it, on the preview screen. Tests add a bar with
// addBar(), step the host's clock by frames or seconds, and read the time left, the events raised
// or the pictures' geometry. Expected values follow from 60 frames a second, about 16.7 ms a
// frame, which is why many tolerances are one or two frames wide. Bars made in a loop are removed
// at the end of their round, before the next one is added.
class TimeBarTest : public HudFixture {
protected:
    // The base class sets up first, then the game starts. A fatal failure here keeps the test body
    // from running, so the tests may rely on the preview screen being shown.
    void SetUp() override {
        HudFixture::SetUp();
        ASSERT_TRUE(start());
    }
    // A limit of 0 skips init() altogether, which gives the untimed bar that some cases need.
    std::shared_ptr<TimeBar> addBar(int limit) {
        auto bar = std::make_shared<TimeBar>();
        preview().addChild(bar);
        if (limit) bar->init(limit);
        return bar;
    }
    /// Frames until the bar is out of time (-1 when it is not after `seconds`).
    int framesUntilTimeUp(TimeBar& bar, double seconds) {
        int frames = 0;
        // The bar is looked at before the frame advances, so one already out of time gives 0. The
        // check after the loop catches a bar that ran out on the very last frame.
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (bar.timeUp()) return frames;
            host->advanceFrame();
            ++frames;
        }
        return bar.timeUp() ? frames : -1;
    }
};

TEST_F(TimeBarTest, WarnsOnceAtFifteenSecondsLeftOnlyWhenTheLimitIsLongerAndTimesUpOnceAtTheLimit) {
    struct Case {
        int limit;
        bool hurries;
    };
    // 15000 and 15001 stand on either side of the rule: a limit of exactly 15 s gives no warning,
    // one millisecond more does.
    for (const Case c :
         {Case{10000, false}, Case{15000, false}, Case{15001, true}, Case{16000, true}, Case{40000, true}}) {
        SCOPED_TRACE(c.limit);
        auto bar = addBar(c.limit);
        // The listener holds its counter weakly, so counting goes on just as long as these
        // pointers are kept.
        auto almost = count(*bar, TimeBar::TIME_ALMOST_ELAPSED);
        auto elapsed = count(*bar, TimeBar::TIME_ELAPSED);
        // -1 stands for "did not arrive": it fails the checks of the time left further down.
        int leftAtWarning = -1, leftAtTimeUp = -1;
        // The listeners capture a raw pointer, since a bar holding a listener that shares
        // ownership of the bar would keep itself alive. The locals taken by reference outlive the
        // bar's last frame in this round.
        bar->addEventListener(TimeBar::TIME_ALMOST_ELAPSED,
                              [&, b = bar.get()](engine::Event&) { leftAtWarning = b->millisecondsToGo(); });
        bar->addEventListener(TimeBar::TIME_ELAPSED, [&, b = bar.get()](engine::Event&) {
            leftAtTimeUp = b->millisecondsToGo();
            EXPECT_TRUE(b->timeUp());
        });
        EXPECT_EQ(bar->millisecondsToGo(), c.limit);
        // init() sets the time but does not switch the bar on; start() does that.
        EXPECT_FALSE(bar->enabled());
        bar->start();
        EXPECT_TRUE(bar->enabled());
        EXPECT_TRUE(bar->running());

        // The level lasts its limit: 60 frames a second, whatever fractions of a millisecond they carry.
        const int expected = static_cast<int>(std::ceil(c.limit * 60.0 / 1000.0));
        // For 15001 ms the product is 900.06, rounded up to 901 frames. The extra second lets a
        // late bar return its real count, while one that does not run out gives -1 and fails too.
        const int frames = framesUntilTimeUp(*bar, c.limit / 1000.0 + 1);
        EXPECT_NEAR(frames, expected, 1);
        EXPECT_EQ(elapsed->count, 1);
        EXPECT_EQ(leftAtTimeUp, 0);
        EXPECT_EQ(almost->count, c.hurries ? 1 : 0);
        if (c.hurries) {
            // On the first frame at or below 15 s.
            EXPECT_LE(leftAtWarning, TimeBar::TIME_MIN_STEP);
            // A frame takes under 17 ms, so the first value at or below 15000 has to be above
            // 14983. A lower one means the warning came a frame or more late.
            EXPECT_GT(leftAtWarning, TimeBar::TIME_MIN_STEP - 17);
        }
        // Later frames raise nothing more.
        host->advanceTime(1);
        EXPECT_EQ(elapsed->count, 1);
        EXPECT_EQ(almost->count, c.hurries ? 1 : 0);
        EXPECT_EQ(bar->millisecondsToGo(), 0);
        EXPECT_TRUE(bar->timeUp());
        bar->removeFromParent(true);
    }
}

TEST_F(TimeBarTest, PauseFreezesItAndTheTimeSpentPausedDoesNotCount) {
    auto bar = addBar(30000);
    bar->start();
    host->advanceTime(5);
    const int left = bar->millisecondsToGo();
    // 30000 - 5000, give or take little more than a frame.
    EXPECT_NEAR(left, 25000, 20);
    const float hand = bar->ratio();
    bar->pause();
    EXPECT_FALSE(bar->running());
    // Ten seconds in the pause menu, the game clock detached too.
    Game::detachGameClock();
    host->advanceTime(10);
    Game::attachGameClock();
    // Compared exactly: not a single frame of the ten seconds may have been counted.
    EXPECT_EQ(bar->millisecondsToGo(), left);
    EXPECT_EQ(bar->ratio(), hand);
    EXPECT_FALSE(bar->timeUp());
    bar->resume();
    EXPECT_TRUE(bar->running());
    const int frames = framesUntilTimeUp(*bar, 30);
    // With some 25000 ms left this is about 1500 frames; a bar that had counted the pause would
    // need about 600 fewer.
    EXPECT_NEAR(frames, left * 60 / 1000, 2);
}

TEST_F(TimeBarTest, ResumeCountsOnlyWithATimeLimitWhileSwitchedOnAndBeforeTimeIsUp) {
    struct Case {
        const char* name;
        std::function<void(TimeBar&)> before;
        bool countsAfterResume;
    };
    const std::vector<Case> cases = {
        {"untimed: never initialised nor started", [](TimeBar&) {}, false},
        {"untimed: started without a time", [](TimeBar& b) { b.start(); }, false},
        {"initialised, never started", [](TimeBar& b) { b.init(20000); }, false},
        {"paused by the level before the game paused",
         [](TimeBar& b) {
             b.init(20000);
             b.start();
             b.pause();
         },
         true},
        {"switched off at the end of the level",
         [](TimeBar& b) {
             b.init(20000);
             b.start();
             // Unlike a pause, switching the bar off is not undone by resume().
             b.setEnabled(false);
         },
         false},
        {"time up", [](TimeBar& b) { b.start(1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = addBar(0);
        c.before(*bar);
        // Two frames are about 33 ms, enough for the bar started with 1 ms to run out before the
        // pause.
        host->advanceFrames(2);
        const int left = bar->millisecondsToGo();
        // In the case the level had already paused, this is a second pause, and the single
        // resume() still sets the bar going: pauses do not add up.
        bar->pause();
        bar->resume();
        EXPECT_EQ(bar->running(), c.countsAfterResume);
        host->advanceFrames(10);
        if (c.countsAfterResume)
            EXPECT_LT(bar->millisecondsToGo(), left);
        else
            EXPECT_EQ(bar->millisecondsToGo(), left);
        bar->removeFromParent(true);
    }
}

TEST_F(TimeBarTest, StartWithATimeReplacesTheLimitAndASecondStartAddsNothing) {
    auto bar = addBar(20000);
    bar->start(8000);
    EXPECT_EQ(bar->requestedTime(), 8000);
    EXPECT_EQ(bar->millisecondsToGo(), 8000);
    // Without an argument start() keeps the 8000 ms. Were the bar to count twice a frame after
    // this, one second would leave about 6000 instead of 7000.
    bar->start();
    host->advanceTime(1);
    EXPECT_NEAR(bar->millisecondsToGo(), 7000, 17) << "counted twice a frame";
}

TEST_F(TimeBarTest, TheBarShrinksFromTheRightAndTheHandTurnsADegreeAFrame) {
    auto bar = addBar(10000);
    // The pictures: the ropes above, the frame centred on the bar's x, the hand on the clock.
    ASSERT_EQ(bar->numChildren(), 2);
    auto* ropes = dynamic_cast<engine::Image*>(bar->getChildAt(0));
    auto* group = dynamic_cast<engine::DisplayObjectContainer*>(bar->getChildAt(1));
    ASSERT_NE(ropes, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(ropes->x(), static_cast<float>(-framework::half(ropes->width()) - 10));
    EXPECT_EQ(ropes->y(), -80);
    EXPECT_EQ(group->x(), static_cast<float>(-framework::half(group->width())));
    EXPECT_EQ(group->y(), 20);
    // Child 1 is the full bar that shrinks and child 2 the hand; both are found by position, so
    // their order matters.
    ASSERT_EQ(group->numChildren(), 3);
    auto* full = dynamic_cast<engine::Image*>(group->getChildAt(1));
    auto* hand = dynamic_cast<engine::Image*>(group->getChildAt(2));
    ASSERT_NE(full, nullptr);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(full->x(), 60);
    EXPECT_EQ(hand->pivotX(), 6);
    EXPECT_EQ(hand->pivotY(), 14);
    EXPECT_EQ(hand->x(), 33);
    EXPECT_EQ(hand->y(), 47);
    EXPECT_EQ(host->findObject("timebar"), nullptr) << "the bar takes touches";

    bar->start();
    host->advanceFrames(300);  // 5 s
    const float ratio = static_cast<float>(bar->millisecondsToGo()) / 10000.0f;
    EXPECT_NEAR(ratio, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(full->scaleX(), ratio);
    // Corners 1 and 3 are the right edge. Cutting the texture there by the same ratio as the scale
    // keeps the picture unstretched: at one half, the left half shows at half the width.
    EXPECT_FLOAT_EQ(full->texCoords(1).x, ratio);
    EXPECT_FLOAT_EQ(full->texCoords(3).x, ratio);
    EXPECT_FLOAT_EQ(full->texCoords(1).y, 0);
    EXPECT_FLOAT_EQ(full->texCoords(3).y, 1);
    // Rotations are kept within a turn.
    EXPECT_NEAR(std::remainder(hand->rotation() + 300 * std::numbers::pi / 180, 2 * std::numbers::pi), 0,
                1e-3);

    // The frame that runs out leaves the bar as the previous one drew it.
    framesUntilTimeUp(*bar, 6);
    // The last drawn frame had at most one frame of time left, 16.7 of 10000 ms or about 0.0017,
    // hence above 0 and below 0.003.
    EXPECT_GT(full->scaleX(), 0);
    EXPECT_LT(full->scaleX(), 0.003f);
}

TEST_F(TimeBarTest, AShakeMovesAroundWhereItStoodOnTheGameClockAndComesBack) {
    auto bar = addBar(20000);
    // Away from x = 0, so that a shake around the origin instead of the bar's own place would be
    // noticed.
    bar->setPosition(800, 0);
    bar->shake();
    EXPECT_TRUE(bar->shaking());
    bool moved = false;
    // Twelve frames are 0.2 s, less than half of the 0.42 s a shake lasts, so it is still going
    // when the clock is detached below.
    for (int i = 0; i < 12; ++i) {
        host->advanceFrame();
        EXPECT_LE(std::abs(bar->x() - 800), 5.0f);
        EXPECT_LE(std::abs(bar->y()), 5.0f);
        // Gathered over the frames, as a single one may happen to find the bar at its resting
        // place.
        moved = moved || bar->x() != 800 || bar->y() != 0;
    }
    EXPECT_TRUE(moved);
    // Frozen with the game clock.
    Game::detachGameClock();
    const float x = bar->x(), y = bar->y();
    // One second is longer than a whole shake, so it would have ended here had it run on another
    // clock.
    host->advanceTime(1);
    EXPECT_EQ(bar->x(), x);
    EXPECT_EQ(bar->y(), y);
    EXPECT_TRUE(bar->shaking());
    Game::attachGameClock();
    // 21 moves of 0.02 s in all.
    host->advanceTime(21 * 0.02);
    EXPECT_FALSE(bar->shaking());
    EXPECT_EQ(bar->x(), 800);
    EXPECT_EQ(bar->y(), 0);

    // Stopped halfway, it is back at once.
    bar->shake();
    // About 0.08 s, well inside the shake.
    host->advanceFrames(5);
    bar->stopShake();
    EXPECT_EQ(bar->x(), 800);
    EXPECT_EQ(bar->y(), 0);
    // Waits past the time the shake would have ended, so that a leftover move would push the bar
    // away again.
    host->advanceTime(1);
    EXPECT_EQ(bar->x(), 800);
}

}  // namespace
