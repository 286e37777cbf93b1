/*
 * Moves AnimationClock objects by hand with advanceTime and checks which tweens and delayed calls
 * have acted after each step. No real time passes, so every expected value follows from the sum of
 * the steps. A clock added to another clock gets its time through that parent. Delayed calls carry
 * a lifetime token, from a Lifetime or a Quad, and run only while that owner lives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/animation/DelayedCall.h"
#include "engine/core/Lifetime.h"
#include "engine/display/Quad.h"

using namespace engine;

TEST(AnimationClock, DetachingAChildClockFreezesItAndReattachingResumesExactly) {
    AnimationClock stageClock;
    auto game = std::make_shared<AnimationClock>();
    stageClock.add(game);
    auto q = std::make_shared<Quad>(1, 1);
    game->tween(*q, 1.0, {.x = 100});
    int calls = 0;
    game->delayCall([&] { ++calls; }, 0.5, q->lifetime());

    stageClock.advanceTime(0.25);
    EXPECT_NEAR(q->x(), 25, 1e-4);
    // The local shared_ptr keeps game alive, so removal only cuts off its time. The 5 seconds
    // below do not reach it: the tween stays a quarter done and the 0.5 s call stays pending.
    stageClock.remove(game.get());
    stageClock.advanceTime(5.0);
    EXPECT_NEAR(q->x(), 25, 1e-4);
    EXPECT_EQ(calls, 0);

    stageClock.add(game);
    stageClock.advanceTime(0.25);
    EXPECT_NEAR(q->x(), 50, 1e-4);
    EXPECT_EQ(calls, 1);
    stageClock.advanceTime(0.5);
    EXPECT_NEAR(q->x(), 100, 1e-4);
    EXPECT_NEAR(game->elapsedTime(), 1.0, 1e-9);
}

TEST(AnimationClock, DelayedCallsOnceRepeatingAndCancelled) {
    AnimationClock clock;
    std::vector<int> fired;
    Lifetime test;
    auto h1 = clock.delayCall([&] { fired.push_back(1); }, 1.0, test.token());
    auto h2 = clock.delayCall([&] { fired.push_back(2); }, 1.0, test.token());
    auto h3 = clock.repeatCall([&] { fired.push_back(3); }, 0.4, 3, test.token());
    EXPECT_TRUE(h1.pending());
    h2.cancel();
    EXPECT_FALSE(h2.pending());
    clock.advanceTime(0.5);
    EXPECT_EQ(fired, (std::vector<int>{3}));
    clock.advanceTime(0.5);
    // The second step reaches 1.0, where both call 1 and the repeat due at 0.8 are ripe. They run
    // in the order they were added, not by due time, hence 1 before 3.
    EXPECT_EQ(fired, (std::vector<int>{3, 1, 3}));
    EXPECT_FALSE(h1.pending());
    clock.advanceTime(1.0);
    EXPECT_EQ(fired, (std::vector<int>{3, 1, 3, 3}));
    EXPECT_EQ(clock.numObjects(), 0);
    h1.cancel();  // already ran and dropped: harmless
}

TEST(AnimationClock, DelayedCallThatDestroysItsClockOwnerAndAddsCalls) {
    auto clock = std::make_shared<AnimationClock>();
    std::weak_ptr<AnimationClock> weak = clock;
    AnimationClock parent;
    parent.add(clock);
    int later = 0;
    Lifetime test;
    clock->delayCall(
        [&] {
            clock->delayCall([&] { ++later; }, 0.1, test.token());
            parent.remove(weak.lock().get());
            clock.reset();  // parent held the other reference: the clock is now only kept by its own advance
        },
        0.1, test.token());
    parent.advanceTime(0.2);
    // The clock must survive until its own advance returns, then be freed, taking the call added
    // inside the callback with it.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(later, 0);
}

TEST(AnimationClock, CallsTiedToAnOwnerDieWithIt) {
    AnimationClock clock;
    int calls = 0;
    auto owner = std::make_unique<Lifetime>();
    auto h = clock.delayCall([&] { ++calls; }, 0.1, owner->token());
    auto q = std::make_shared<Quad>(1, 1);
    clock.delayCall([&] { ++calls; }, 0.1, q->lifetime());
    Lifetime living;
    clock.delayCall([&] { calls += 10; }, 0.1, living.token());
    clock.removeDelayedCalls(q->lifetime());
    owner.reset();
    EXPECT_FALSE(h.pending());
    auto disposed = std::make_shared<Quad>(1, 1);
    disposed->dispose();
    clock.delayCall([&] { calls += 100; }, 0.1, disposed->lifetime());  // its owner is gone already
    clock.advanceTime(1);
    EXPECT_EQ(calls, 10);  // only the call whose owner lives ran
}

TEST(AnimationClock, TimeScaleAndPurge) {
    AnimationClock clock;
    auto q = std::make_shared<Quad>(1, 1);
    clock.tween(*q, 1.0, {.x = 10});
    clock.setTimeScale(2);
    // Scale 2 turns 0.25 s into 0.5 s of clock time, half of the tween, so x is 5.
    clock.advanceTime(0.25);
    EXPECT_NEAR(q->x(), 5, 1e-4);
    clock.purge();
    clock.advanceTime(1);
    EXPECT_NEAR(q->x(), 5, 1e-4);
    EXPECT_EQ(clock.numObjects(), 0);
}
