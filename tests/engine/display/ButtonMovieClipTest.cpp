/*
 * Drives a button with simulated touches and a movie clip with simulated time. Touches are queued
 * with a position and a timestamp and take effect when the processor is advanced, which lets a
 * test look at the button between phases. The clip is advanced through a clock in the same way.
 * Listeners count the resulting events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Stage.h"
#include "engine/input/TouchProcessor.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"

using namespace engine;

namespace {
std::shared_ptr<Texture> solid(float w, float h) {
    return Texture::fromColor(w, h, 0xff0000);
}
}  // namespace

TEST(Button, TriggersOnAReleaseOverItOnly) {
    auto stage = std::make_shared<Stage>(400, 400);
    TouchProcessor touches(*stage);
    auto button = std::make_shared<Button>(solid(100, 50));
    // Placed at (100, 100) with a 100 by 50 texture, the button covers x 100 to 200 and y 100 to
    // 150 on the stage.
    button->setPosition(100, 100);
    stage->addChild(button);
    int triggered = 0;
    stage->addEventListener(
        Event::TRIGGERED,
        [&](Event& e) {
            EXPECT_EQ(e.target(), button.get());
            ++triggered;
        },
        stage->lifetime());

    touches.enqueue(0, TouchPhase::Began, 150, 120, 0);
    touches.advance(0);
    EXPECT_TRUE(button->isDown());
    touches.enqueue(0, TouchPhase::Ended, 150, 125, 0.1);
    touches.advance(0.1);
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(button->scaleX(), 1);

    // Slide off and release outside: no trigger.
    touches.enqueue(0, TouchPhase::Began, 150, 120, 1);
    touches.advance(1);
    // Leaving the button releases it at once, before the finger lifts, so the later end of the
    // touch finds nothing to trigger.
    touches.enqueue(0, TouchPhase::Moved, 350, 350, 1.1);
    touches.advance(1.1);
    EXPECT_FALSE(button->isDown());
    touches.enqueue(0, TouchPhase::Ended, 350, 350, 1.2);
    touches.advance(1.2);
    EXPECT_EQ(triggered, 1);

    button->setEnabled(false);
    // A whole tap within one advance, which would trigger an enabled button.
    touches.enqueue(0, TouchPhase::Began, 150, 120, 2);
    touches.enqueue(0, TouchPhase::Ended, 150, 120, 2);
    touches.advance(2);
    EXPECT_EQ(triggered, 1);
}

TEST(Button, ListenerThatDisposesTheButtonOnTrigger) {
    auto stage = std::make_shared<Stage>(400, 400);
    TouchProcessor touches(*stage);
    auto button = std::make_shared<Button>(solid(100, 50), "", solid(100, 50));
    stage->addChild(button);
    std::weak_ptr<Button> weak = button;
    button->addEventListener(
        Event::TRIGGERED, [&](Event&) { stage->removeChild(weak.lock().get(), true); }, button->lifetime());
    // The stage now holds the owning reference, so the listener destroys the button while its own
    // event is still being dispatched. The listener captures a weak pointer because a shared one
    // would keep the button alive.
    button.reset();
    touches.enqueue(0, TouchPhase::Began, 10, 10, 0);
    touches.enqueue(0, TouchPhase::Ended, 10, 10, 0);
    touches.advance(0);
    EXPECT_TRUE(weak.expired());
}

TEST(MovieClip, ShowsFramesAtItsRateAndCompletes) {
    std::vector<std::shared_ptr<Texture>> frames{solid(10, 10), solid(10, 10), solid(10, 10)};
    // Ten frames a second, so each frame lasts 0.1 s and the three take 0.3 s.
    auto clip = std::make_shared<MovieClip>(frames, 10);
    clip->setLoop(false);
    AnimationClock clock;
    clock.add(clip);
    int completes = 0;
    clip->addEventListener(
        Event::COMPLETE, [&](Event&) { ++completes; }, clip->lifetime());
    clock.advanceTime(0.15);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_EQ(clip->texture(), frames[1]);
    // 0.35 s in total is past the end: without looping the clip stays on its last frame, and
    // further time does not complete it again.
    clock.advanceTime(0.2);
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(clip->isComplete());
    clock.advanceTime(1);
    EXPECT_EQ(completes, 1);
    clip->setLoop(true);
    // Stopping rewinds to the first frame. The 0.35 s that follow complete one pass and run 0.05 s
    // into the next, back on frame 0.
    clip->stop();
    clip->play();
    clock.advanceTime(0.35);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(clip->currentFrame(), 0);
}
