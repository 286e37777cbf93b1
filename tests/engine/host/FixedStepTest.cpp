/*
 * Checks the clock that turns uneven display frame times into whole game steps of fixed length.
 * Each advance takes the time since the last frame and returns how many steps to run now, carrying
 * the remainder over to the next call, where pending() shows it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/host/FixedStep.h"

using namespace engine;

TEST(FixedStep, TheGameRunsAtSixtyStepsASecondWhateverTheDisplaysRate) {
    struct Case {
        double hz;
        int maxStepsInAFrame;
    };
    // At 30 Hz each frame is worth 2 steps. At 50 Hz it is worth 1.2, so some frames run 2. Above
    // 60 Hz some frames run none.
    for (const Case& c :
         {Case{30, 2}, Case{50, 2}, Case{60, 1}, Case{75, 1}, Case{120, 1}, Case{144, 1}, Case{240, 1}}) {
        SCOPED_TRACE(c.hz);
        FixedStep clock;
        int steps = 0, most = 0;
        const int frames = static_cast<int>(10 * c.hz);
        for (int i = 0; i < frames; ++i) {
            const int n = clock.advance(1.0 / c.hz);
            steps += n;
            most = std::max(most, n);
        }
        EXPECT_NEAR(steps, 600, 1);  // ten seconds
        EXPECT_EQ(most, c.maxStepsInAFrame);
    }
}

TEST(FixedStep, AJitteringSixtyHertzDisplayRunsOneStepEveryFrame) {
    FixedStep clock;
    for (int i = 0; i < 600; ++i) {
        // The first frame is 0.2 ms shorter than a step. Plain accumulation would run none there
        // and two later, which would show as stutter.
        const double jitter = (i % 2 ? 1 : -1) * 0.0002;  // 0.2 ms early, then late
        ASSERT_EQ(clock.advance(1.0 / 60 + jitter), 1) << "frame " << i;
    }
}

TEST(FixedStep, AStallIsDroppedBeyondAFewStepsAndBadTimesCountAsNone) {
    FixedStep clock;
    // 2.5 s is worth 150 steps; those above the limit are dropped for good.
    EXPECT_EQ(clock.advance(2.5), FixedStep::DEFAULT_MAX_STEPS_PER_FRAME);
    EXPECT_EQ(clock.advance(1.0 / 60), 1);  // the stall is not caught up on later
    EXPECT_EQ(clock.advance(0.004), 0);
    EXPECT_NEAR(clock.pending(), 0.004, 1e-9);
    for (double bad :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(clock.advance(bad), 0) << bad;
    }
    EXPECT_NEAR(clock.pending(), 0.004, 1e-9);
    // Steps of 0.5 s, at most 2 a frame: 0.3 + 0.3 runs one and leaves 0.1, and 10 s more would be
    // worth 20 but is cut to 2.
    FixedStep slow(0.5, 2);
    EXPECT_EQ(slow.advance(0.3), 0);
    EXPECT_EQ(slow.advance(0.3), 1);
    EXPECT_NEAR(slow.pending(), 0.1, 1e-9);
    EXPECT_EQ(slow.advance(10), 2);
}
