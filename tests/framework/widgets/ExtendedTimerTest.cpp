/*
 * Checks a timer that can be paused partway through an interval and resumed, on a headless runtime
 * with virtual time. advance() moves the clock and runs what is due, record() notes the time of
 * each tick, and the tests compare those times with the moment of resuming. Nothing waits for real
 * time, so the expected differences are exact.
 */
#include "framework/utils/ExtendedTimer.h"

#include "engine/core/Event.h"
#include "engine/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <vector>

using framework::ExtendedTimer;

namespace {

class ExtendedTimerTest : public ::testing::Test {
protected:
    engine::Runtime runtime{engine::RuntimeOptions{.virtualTime = true, .headless = true}};
    std::vector<double> ticks;

    double now() const { return runtime.millisecondsSinceStart(); }
    // Virtual time in 1 ms steps, so a tick is seen at the millisecond it is due.
    void advance(double ms) {
        for (double t = 0; t < ms; ++t) {
            // The runtime counts in seconds, so 0.001 is one step of the millisecond loop. Due
            // timers run inside the loop, otherwise ticks would be noted at the end of the whole
            // stretch.
            runtime.advanceVirtualTime(0.001);
            runtime.runDueTimers();
        }
    }
    void record(ExtendedTimer& timer) {
        timer.addEventListener(
            engine::Event::TIMER, [this](engine::Event&) { ticks.push_back(now()); }, timer.lifetime());
    }
};

TEST_F(ExtendedTimerTest, PauseKeepsTheRestOfTheIntervalThenFullIntervalsAgain) {
    ExtendedTimer timer(1000, 0);
    record(timer);
    timer.start();
    advance(1000);
    ASSERT_EQ(ticks, (std::vector<double>{1000}));

    // 300 of the 1000 ms are used up before the pause, which leaves 700 for after the resume.
    advance(300);
    timer.pause();
    EXPECT_TRUE(timer.paused());
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.currentCount(), 1);
    advance(5000);  // nothing while paused
    EXPECT_EQ(ticks.size(), 1u);

    const double resumedAt = now();
    timer.start();
    EXPECT_FALSE(timer.paused());
    // Covers the remaining 700 ms and two full intervals, with ticks due 700, 1700 and 2700 ms
    // after the resume.
    advance(3000);
    ASSERT_GE(ticks.size(), 4u);
    EXPECT_DOUBLE_EQ(ticks[1] - resumedAt, 700);
    EXPECT_DOUBLE_EQ(ticks[2] - ticks[1], 1000);
    EXPECT_DOUBLE_EQ(ticks[3] - ticks[2], 1000);
    EXPECT_DOUBLE_EQ(timer.initialDelay(), 1000);
}

TEST_F(ExtendedTimerTest, TwoPausesInOneIntervalAddUp) {
    ExtendedTimer timer(1000, 0);
    record(timer);
    timer.start();
    advance(200);
    timer.pause();
    timer.start();
    // 200 + 500 ms have now run, so 300 remain. If the second pause forgot the first stretch, 500
    // would remain and the 400 ms below would show no tick.
    advance(500);
    timer.pause();
    const double resumedAt = now();
    timer.start();
    advance(400);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_DOUBLE_EQ(ticks[0] - resumedAt, 300);
}

TEST_F(ExtendedTimerTest, OwnerPausingFromItsTickHandlerGetsAFullIntervalNext) {
    // The timer's own listener runs first: the owner's pause measures from this tick.
    ExtendedTimer timer(1000, 0);
    timer.addEventListener(
        engine::Event::TIMER,
        [&](engine::Event&) {
            ticks.push_back(now());
            // The tick is stored first, so only the first one pauses. No time has passed since
            // that tick, so the whole 1000 ms are left.
            if (ticks.size() == 1) timer.pause();
        },
        timer.lifetime());
    timer.start();
    advance(1000);
    ASSERT_EQ(ticks.size(), 1u);
    const double resumedAt = now();
    timer.start();
    advance(1000);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_DOUBLE_EQ(ticks[1] - resumedAt, 1000);
}

TEST_F(ExtendedTimerTest, StartIsIgnoredOnceTheCountIsReached) {
    ExtendedTimer timer(100, 3);
    int completes = 0;
    record(timer);
    timer.addEventListener(
        engine::Event::TIMER_COMPLETE, [&](engine::Event&) { ++completes; }, timer.lifetime());
    timer.start();
    // Three ticks take 300 ms; the rest of the time would reveal a fourth.
    advance(1000);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_EQ(completes, 1);
    timer.start();
    EXPECT_FALSE(timer.running());
    advance(1000);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(ExtendedTimerTest, PauseWhenNotRunningChangesNothing) {
    ExtendedTimer timer(1000, 0);
    timer.pause();
    EXPECT_FALSE(timer.paused());
    // A pause before the start must not shorten the interval to come.
    EXPECT_DOUBLE_EQ(timer.delay(), 1000);
}

}  // namespace
