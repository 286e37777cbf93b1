/*
 * Checks the easing curves on their own, then tweens that a clock drives through advanceTime. A
 * tween goes through its delay, reads its start value, moves the property along a transition, and
 * then repeats, hands over to a next tween or completes and leaves the clock. The steps are chosen
 * so that the expected positions can be worked out by hand. Later tests change the set of tweens
 * while it is in use, by disposing or freeing targets or by removing and adding tweens during an
 * advance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/skeleton/Easing.h"

using namespace engine;

TEST(Transitions, EveryEasingStartsAtZeroAndEndsAtOneAndHasItsName) {
    ASSERT_EQ(std::size(TRANSITION_NAMES), 14u);
    for (const NamedTransition& n : TRANSITION_NAMES) {
        SCOPED_TRACE(std::string(n.name));
        EXPECT_NEAR(n.transition(0.0), 0.0, 1e-9);
        EXPECT_NEAR(n.transition(1.0), 1.0, 1e-9);
        ASSERT_TRUE(Easing::named(n.name));
        // Lookup must work both ways, from name to curve and from curve back to name, since data
        // is read and written by name.
        EXPECT_EQ(Easing::named(n.name)->curve, n.transition);
        EXPECT_EQ(Easing{.curve = n.transition}.name(), n.name);
    }
}

TEST(Transitions, ShapesInBetween) {
    struct Case {
        Transition transition;
        double at;
        double expected;
    };
    // The plain eases match cubics: 0.5 cubed is 0.125 and its mirror 1 - 0.125 is 0.875. The
    // in-out form squeezes one cubic into each half, so at 0.25 it gives half of 0.5 cubed,
    // 0.0625.
    for (const Case& c :
         {Case{Transitions::LINEAR, 0.25, 0.25}, Case{Transitions::EASE_IN, 0.5, 0.125},
          Case{Transitions::EASE_OUT, 0.5, 0.875}, Case{Transitions::EASE_IN_OUT, 0.5, 0.5},
          Case{Transitions::EASE_IN_OUT, 0.25, 0.0625}, Case{Transitions::EASE_OUT_BOUNCE, 0.5, 0.765625}}) {
        SCOPED_TRACE(std::string(Easing{.curve = c.transition}.name()) + "@" + std::to_string(c.at));
        EXPECT_NEAR(c.transition(c.at), c.expected, 1e-9);
    }
    EXPECT_LT(Transitions::EASE_IN_BACK(0.2), 0.0);       // pulls back first
    EXPECT_GT(Transitions::EASE_OUT_BACK(0.8), 1.0);      // overshoots
    EXPECT_GT(Transitions::EASE_OUT_ELASTIC(0.15), 1.0);  // springs past the end
    // The polynomial curves are values the compiler can evaluate.
    static_assert(Transitions::EASE_IN(0.5) == 0.125);
    static_assert(Transitions::EASE_OUT_BOUNCE(1.0) == 1.0);
    static_assert(Transition{} == Transitions::LINEAR);
}

TEST(Transitions, AnyCaptureLessFunctionIsATransition) {
    AnimationClock clock;
    auto q = std::make_shared<Quad>(10, 10);
    // A lambda without captures converts to a plain function pointer, which a transition can hold.
    // Half way, 0.5 squared is 0.25, so x is 25.
    clock.tween(*q, 1.0, {.transition = [](double r) { return r * r; }, .x = 100});
    clock.advanceTime(0.5);
    EXPECT_FLOAT_EQ(q->x(), 25);
}

TEST(Easing, DataNamesAStepOrACurveAndUnknownNamesAreRefused) {
    const auto step = Easing::named("step");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->apply(0.99), 0);  // holds until the next key
    EXPECT_EQ(step->apply(1), 1);
    EXPECT_EQ(step->name(), "step");
    EXPECT_EQ(Easing::named("linear"), Easing{});
    EXPECT_FALSE(Easing::named("easeSideways"));
    EXPECT_FALSE(Easing::named(""));
    // Outside its segment a key holds the nearest end, whatever its curve would do there.
    const Easing elastic{.curve = Transitions::EASE_OUT_ELASTIC};
    EXPECT_EQ(elastic.apply(-0.5), 0);
    EXPECT_EQ(elastic.apply(1.5), 1);
    // A curve that no data names is written as linear.
    EXPECT_EQ(Easing{.curve = [](double r) { return r * r; }}.name(), "linear");
}

TEST(Tween, TimingDelayAndCallbacksInOrder) {
    AnimationClock clock;
    auto q = std::make_shared<Quad>(10, 10);
    q->setX(0);
    std::vector<std::string> events;
    clock.tween(*q, 1.0,
                {.delay = 0.5,
                 .x = 100,
                 .onStart = [&] { events.push_back("start"); },
                 .onUpdate = [&] { events.push_back("update"); },
                 .onComplete = [&] { events.push_back("complete"); }});
    clock.advanceTime(0.25);
    EXPECT_EQ(q->x(), 0);
    EXPECT_TRUE(events.empty());
    q->setX(20);  // start values are read after the delay
    // The first 0.25 s ends the delay and the other 0.5 s moves the tween, so it covers half of
    // the way from 20 to 100 and reaches 60.
    clock.advanceTime(0.75);
    EXPECT_NEAR(q->x(), 20 + 80 * 0.5, 1e-4);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "update"}));
    // Only 0.5 s is left, so this oversteps the end. The value must be exactly 100, not
    // extrapolated past it.
    clock.advanceTime(0.6);
    EXPECT_EQ(q->x(), 100);
    EXPECT_EQ(events.back(), "complete");
    EXPECT_EQ(clock.numObjects(), 0);
}

TEST(Tween, RepeatReverseAndRepeatDelay) {
    AnimationClock clock;
    auto q = std::make_shared<Quad>(1, 1);
    int repeats = 0, completes = 0;
    auto t = std::make_shared<Tween>(*q, 1.0);
    t->animate(Tween::Property::X, 10);
    // The count is the total number of runs, not the extra ones: three runs give two onRepeat
    // calls and one onComplete.
    t->setRepeatCount(3);
    t->setReverse(true);
    t->setRepeatDelay(0.5);
    t->setOnRepeat([&] { ++repeats; });
    t->setOnComplete([&] { ++completes; });
    clock.add(t);
    clock.advanceTime(1.0);
    EXPECT_EQ(q->x(), 10);
    // onRepeat fires as soon as a run ends, before the repeat delay has passed.
    EXPECT_EQ(repeats, 1);
    clock.advanceTime(0.5);  // the repeat delay: stays
    EXPECT_EQ(q->x(), 10);
    clock.advanceTime(0.5);  // backwards half way
    EXPECT_NEAR(q->x(), 5, 1e-4);
    clock.advanceTime(0.5);
    EXPECT_NEAR(q->x(), 0, 1e-4);
    // 0.5 s of delay and 1.0 s of the third run end exactly here, so the tween completes and
    // leaves the clock.
    clock.advanceTime(1.5);  // delay then forward again
    EXPECT_NEAR(q->x(), 10, 1e-4);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(repeats, 2);
    EXPECT_FALSE(clock.contains(t.get()));
}

TEST(Tween, RepeatForeverWithALargeStepCarriesOver) {
    AnimationClock clock;
    auto q = std::make_shared<Quad>(1, 1);
    auto t = std::make_shared<Tween>(*q, 0.1);
    t->animate(Tween::Property::Alpha, 0);
    // A count of 0 means the tween repeats without end, so it is still in the clock after the
    // large step.
    t->setRepeatCount(0);
    clock.add(t);
    // Time left over from one cycle must go into the next. Without reverse each cycle starts again
    // from alpha 1, so half a cycle leaves 0.5.
    clock.advanceTime(1.05);  // ten cycles and a half
    EXPECT_NEAR(q->alpha(), 0.5, 1e-3);
    EXPECT_TRUE(clock.contains(t.get()));
}

TEST(Tween, CustomPropertyRoundToIntAndNextTween) {
    AnimationClock clock;
    auto q = std::make_shared<Quad>(1, 1);
    float ratio = 0;
    auto t = std::make_shared<Tween>(*q, 1.0);
    // The getter supplies the start value and the setter receives each step, so a tween can
    // animate a plain variable that is no property of the target.
    t->animate([&] { return ratio; }, [&](float v) { ratio = v; }, 7.0f);
    t->setRoundToInt(true);
    auto next = std::make_shared<Tween>(*q, 1.0);
    next->animate(Tween::Property::Y, 50);
    // next is not added to the clock here. The clock takes it on when t completes, which the
    // contains check below shows, and it then moves 0.5 s to half of 50.
    t->setNextTween(next);
    clock.add(t);
    clock.advanceTime(0.3);
    EXPECT_EQ(ratio, 2.0f);  // 2.1 rounded
    clock.advanceTime(0.7);
    EXPECT_EQ(ratio, 7.0f);
    EXPECT_TRUE(clock.contains(next.get()));
    clock.advanceTime(0.5);
    EXPECT_NEAR(q->y(), 25, 1e-4);
}

TEST(Tween, TargetDisposedOrDestroyedIsDroppedSilently) {
    AnimationClock clock;
    int calls = 0;
    auto a = std::make_shared<Quad>(1, 1);
    clock.tween(*a, 1.0, {.x = 10, .onUpdate = [&] { ++calls; }, .onComplete = [&] { ++calls; }});
    {
        auto b = std::make_shared<Quad>(1, 1);
        clock.tween(*b, 1.0, {.y = 10, .onUpdate = [&] { ++calls; }});
        clock.delayCall([&] { ++calls; }, 0.5, b->lifetime());
    }  // b is freed: its tween and delayed call must not touch it (ASan checks)
    // The shared_ptr still holds a, so this covers a target that exists but is disposed, while b
    // above covers one that is freed. Neither onUpdate nor onComplete may run for them.
    a->dispose();
    clock.advanceTime(2.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(clock.numObjects(), 0);
    // A disposed object accepts no new tweens either.
    clock.tween(*a, 1.0, {.x = 5});
    clock.advanceTime(1.0);
    EXPECT_EQ(a->x(), 0);
}

TEST(Tween, RemoveTweensByTargetAndRemovalDuringAdvance) {
    AnimationClock clock;
    auto a = std::make_shared<Quad>(1, 1);
    auto b = std::make_shared<Quad>(1, 1);
    clock.tween(*a, 1.0, {.x = 10});
    clock.tween(*a, 1.0, {.y = 10});
    // b's tween removes a's tweens in its first update, and a tween of b added in the same update.
    bool once = false;
    // onUpdate runs on each advance, so the flag keeps the second advance from adding another
    // alpha tween.
    clock.tween(*b, 1.0, {.x = 10, .onUpdate = [&] {
                              if (once) return;
                              once = true;
                              clock.removeTweens(a.get());
                              clock.tween(*b, 1.0, {.alpha = 0});
                          }});
    EXPECT_TRUE(clock.containsTweens(a.get()));
    clock.advanceTime(0.5);
    EXPECT_FALSE(clock.containsTweens(a.get()));
    EXPECT_NEAR(a->x(), 5, 1e-4);  // a advanced before b removed it
    EXPECT_EQ(b->alpha(), 1);      // added during the advance: starts at the next one
    clock.advanceTime(0.5);
    EXPECT_NEAR(a->x(), 5, 1e-4);
    EXPECT_NEAR(b->alpha(), 0.5, 1e-4);
}

TEST(Tween, ZeroTimeJumpsToTheEnd) {
    AnimationClock clock;
    auto q = std::make_shared<Quad>(1, 1);
    bool done = false;
    clock.tween(*q, 0, {.scale = 2, .onComplete = [&] { done = true; }});
    // With no duration the first advance, however small, reaches the end, sets both axes from the
    // single scale value and completes.
    clock.advanceTime(1.0 / 60);
    EXPECT_EQ(q->scaleX(), 2);
    EXPECT_EQ(q->scaleY(), 2);
    EXPECT_TRUE(done);
}
