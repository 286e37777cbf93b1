/*
 * Feeds scripted pointer events to a TouchProcessor over a 400 x 400 stage and checks which
 * display objects receive TOUCH events, in what order and in what phases. Fixture::step queues an
 * event at the current time; Fixture::frame delivers the queue and then moves the clock on by a
 * sixtieth of a second, so nothing is seen until a frame is run. Listeners on two quads lying side
 * by side turn each delivery into a short string in seen, which the tests compare. Some tests add
 * listeners of their own to look at tap counts, positions or the full touch list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchProcessor.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"

using namespace engine;

namespace {
std::string phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return "B";
        case TouchPhase::Moved:
            return "M";
        case TouchPhase::Stationary:
            return "S";
        case TouchPhase::Ended:
            return "E";
        case TouchPhase::Hover:
            return "H";
    }
    return "?";
}

struct Fixture {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(400, 400);
    // Must stay declared after stage: members are initialised in declaration order, and this one
    // is built from *stage.
    TouchProcessor touches{*stage};
    std::shared_ptr<Quad> left = std::make_shared<Quad>(200, 400);
    std::shared_ptr<Quad> right = std::make_shared<Quad>(200, 400);
    std::vector<std::string> seen;  // "target:id phase,id phase"
    double time = 0;

    Fixture() {
        // Right now covers x 200 to 400 beside left's 0 to 200, so x alone picks the target: 50
        // hits left, 300 hits right.
        right->setX(200);
        stage->addChild(left);
        stage->addChild(right);
        for (auto* q : {left.get(), right.get()}) {
            // The listener holds this, so a Fixture must not be copied or moved while its quads
            // can still dispatch.
            q->addEventListener(
                TouchEvent::TOUCH,
                [this, q](Event& e) {
                    auto& te = static_cast<TouchEvent&>(e);
                    std::string s = q == left.get() ? "L:" : "R:";
                    // Only touches on this quad are listed. A delivery with none leaves the bare
                    // prefix, which is how a hover that has left shows up as "L:".
                    for (auto& t : te.getTouches(q)) s += std::to_string(t.id) + phaseName(t.phase) + ",";
                    seen.push_back(s);
                },
                q->lifetime());
        }
    }
    void step(int id, TouchPhase p, float x, float y) { touches.enqueue(id, p, x, y, time); }
    // Time moves after the delivery, so steps queued before a frame carry the same time that frame
    // is advanced to.
    void frame() {
        touches.advance(time);
        time += 1.0 / 60;
    }
};
}  // namespace

TEST(TouchProcessor, PhasesOfOneFingerAndTargetKeptWhenItLeaves) {
    Fixture f;
    f.step(0, TouchPhase::Began, 50, 50);
    f.frame();
    f.step(0, TouchPhase::Moved, 300, 50);  // now over the right quad, still the left's touch
    f.frame();
    f.step(0, TouchPhase::Ended, 300, 60);
    f.frame();
    EXPECT_EQ(f.seen, (std::vector<std::string>{"L:0B,", "L:0M,", "L:0E,"}));
    EXPECT_TRUE(f.touches.currentTouches().empty());
}

TEST(TouchProcessor, TwoFingersOneMovingReportsTheOtherStationary) {
    Fixture f;
    // Keeps a copy of the touches from each event, because the strings in seen hold no
    // coordinates.
    std::vector<std::vector<Touch>> onLeft;
    f.left->addEventListener(
        TouchEvent::TOUCH,
        [&](Event& e) { onLeft.push_back(static_cast<TouchEvent&>(e).getTouches(f.left.get())); },
        f.left->lifetime());
    f.step(1, TouchPhase::Began, 50, 50);
    f.step(2, TouchPhase::Began, 150, 50);
    f.frame();
    f.step(2, TouchPhase::Moved, 160, 50);
    f.frame();
    ASSERT_EQ(onLeft.size(), 2u);
    ASSERT_EQ(onLeft[1].size(), 2u);
    // Finger 1 queued nothing in this frame, yet it is in the event beside finger 2, so a listener
    // can work with both positions at once.
    EXPECT_EQ(onLeft[1][0].phase, TouchPhase::Stationary);
    EXPECT_EQ(onLeft[1][1].phase, TouchPhase::Moved);
    EXPECT_EQ(onLeft[1][1].previousGlobalX, 150);
    EXPECT_EQ(onLeft[1][1].getMovement(nullptr).x, 10);
    // Two fingers moving in one frame make a single event holding both, not one event for each.
    f.step(1, TouchPhase::Moved, 40, 50);
    f.step(2, TouchPhase::Moved, 170, 50);
    f.frame();  // both move: a pinch
    EXPECT_EQ(f.seen.back(), "L:1M,2M,");
}

TEST(TouchProcessor, FingersOnTwoTargetsEachGetOneEventWithAllTouches) {
    Fixture f;
    std::vector<size_t> counts;
    // Counts touches() unfiltered, unlike the strings in seen: right's one event lists finger 2
    // alone under getTouches but carries both fingers, hence the 2 below.
    f.right->addEventListener(
        TouchEvent::TOUCH, [&](Event& e) { counts.push_back(static_cast<TouchEvent&>(e).touches().size()); },
        f.right->lifetime());
    f.step(1, TouchPhase::Began, 50, 50);
    f.frame();
    f.step(2, TouchPhase::Began, 250, 50);
    f.frame();
    EXPECT_EQ(f.seen, (std::vector<std::string>{"L:1B,", "R:2B,"}));  // the left finger did not change
    EXPECT_EQ(counts, (std::vector<size_t>{2}));
}

TEST(TouchProcessor, SeveralChangesOfOneFingerInAFrameAreAllDelivered) {
    Fixture f;
    f.step(0, TouchPhase::Began, 10, 10);
    f.step(0, TouchPhase::Ended, 10, 10);
    f.step(0, TouchPhase::Began, 12, 10);
    f.step(0, TouchPhase::Ended, 12, 10);
    f.frame();
    // Steps of the same finger are not merged into its last state: two complete taps inside one
    // frame still give four events, in the order queued.
    EXPECT_EQ(f.seen, (std::vector<std::string>{"L:0B,", "L:0E,", "L:0B,", "L:0E,"}));
}

TEST(TouchProcessor, TapCountAndStrayEventsAndCancel) {
    Fixture f;
    int lastTapCount = 0;
    f.left->addEventListener(
        TouchEvent::TOUCH,
        [&](Event& e) {
            // Looks for Began alone, so the releases in between leave the last count standing.
            if (auto t = static_cast<TouchEvent&>(e).getTouch(f.left.get(), TouchPhase::Began))
                lastTapCount = t->tapCount;
        },
        f.left->lifetime());
    f.step(0, TouchPhase::Began, 10, 10);
    f.step(0, TouchPhase::Ended, 10, 10);
    f.frame();
    f.step(0, TouchPhase::Began, 12, 12);
    f.step(0, TouchPhase::Ended, 12, 12);
    f.frame();
    // The second press came one frame later and 2 units away on each axis, near enough in time and
    // place to count as a double tap.
    EXPECT_EQ(lastTapCount, 2);
    // Puts the next press more than a second after the last one, which starts the count again at
    // 1.
    f.time += 1;
    f.step(0, TouchPhase::Began, 12, 12);
    f.frame();
    EXPECT_EQ(lastTapCount, 1);
    // The finger pressed just above is still down. Cancelling ends it as a release would, and its
    // target hears Ended once the next frame runs.
    f.touches.cancelAll(f.time);
    f.frame();
    EXPECT_EQ(f.seen.back(), "L:0E,");
    f.seen.clear();
    f.step(5, TouchPhase::Moved, 10, 10);  // never pressed: ignored
    f.step(5, TouchPhase::Ended, 10, 10);
    f.frame();
    EXPECT_TRUE(f.seen.empty());
}

TEST(TouchProcessor, TargetDisposedWhileTouchedIsSafe) {
    Fixture f;
    f.step(0, TouchPhase::Began, 10, 10);
    f.frame();
    // This and the reset below give up the stage's and the fixture's references to left while
    // finger 0 is still on it. The queued move and release must still be used up, or the touch
    // would stay in the list for good.
    f.stage->removeChild(f.left.get(), true);
    f.left.reset();
    f.step(0, TouchPhase::Moved, 20, 10);
    f.step(0, TouchPhase::Ended, 20, 10);
    f.frame();
    EXPECT_TRUE(f.touches.currentTouches().empty());
}

TEST(TouchProcessor, AHoverGoesToWhatIsUnderThePointerAndTellsWhatItLeft) {
    Fixture f;
    f.step(0, TouchPhase::Hover, 50, 50);
    f.frame();
    f.step(0, TouchPhase::Hover, 60, 50);
    f.step(0, TouchPhase::Hover, 70, 50);  // one frame, one event: where the pointer ended up
    f.frame();
    ASSERT_TRUE(f.touches.hover());
    // The previous position is that of the last frame, 50, not the 60 that was passed over within
    // this one.
    EXPECT_EQ(f.touches.hover()->previousGlobalX, 50);
    EXPECT_EQ(f.touches.hover()->globalX, 70);
    f.step(0, TouchPhase::Hover, 300, 50);
    f.frame();
    // Crossing to 300 makes two events in one frame: first left, with no touch on it any more,
    // then right with the hover.
    EXPECT_EQ(f.seen, (std::vector<std::string>{"L:0H,", "L:0H,", "L:", "R:0H,"}));
    f.touches.enqueueHoverEnd(0, f.time);  // out of the window
    f.frame();
    EXPECT_EQ(f.seen.back(), "R:");
    EXPECT_FALSE(f.touches.hover());
    EXPECT_TRUE(f.touches.currentTouches().empty());
}

TEST(TouchProcessor, AHoverNeverPressesBeginsADragOrCountsAsATap) {
    Fixture f;
    auto button = std::make_shared<Button>(Texture::fromColor(100, 100, 0x00ff00));
    // The button covers 100 to 200 on both axes and lies over left, so the points around (150,
    // 150) below reach it instead of the quad.
    button->setPosition(100, 100);
    f.stage->addChild(button);
    int triggered = 0;
    button->addEventListener(
        Event::TRIGGERED, [&](Event&) { ++triggered; }, button->lifetime());
    f.step(0, TouchPhase::Hover, 150, 150);
    f.frame();
    f.step(0, TouchPhase::Moved, 160, 150);  // a move with no press: no drag starts
    f.step(0, TouchPhase::Ended, 160, 150);
    f.frame();
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(triggered, 0);
    EXPECT_TRUE(f.touches.currentTouches().empty());

    // A press ends the hover and is a touch of its own, with a first tap.
    int tapCount = 0;
    button->addEventListener(
        TouchEvent::TOUCH,
        [&](Event& e) {
            if (auto t = static_cast<TouchEvent&>(e).getTouch(button.get(), TouchPhase::Began))
                tapCount = t->tapCount;
        },
        button->lifetime());
    f.step(0, TouchPhase::Began, 160, 150);
    f.frame();
    EXPECT_FALSE(f.touches.hover());
    EXPECT_TRUE(button->isDown());
    // Neither the hover nor the release without a press has counted as an earlier tap.
    EXPECT_EQ(tapCount, 1);
    f.step(0, TouchPhase::Hover, 170, 150);  // the pointer is pressed: it moves, it does not hover
    f.frame();
    EXPECT_FALSE(f.touches.hover());
    f.step(0, TouchPhase::Ended, 160, 150);
    f.frame();
    EXPECT_EQ(triggered, 1);

    // A finger down elsewhere: the mouse's hover is not among its touches, nor the finger in the hover.
    std::vector<size_t> sizes;
    f.left->addEventListener(
        TouchEvent::TOUCH, [&](Event& e) { sizes.push_back(static_cast<TouchEvent&>(e).touches().size()); },
        f.left->lifetime());
    f.step(1, TouchPhase::Began, 20, 300);
    f.step(0, TouchPhase::Hover, 30, 300);
    f.step(1, TouchPhase::Moved, 25, 300);
    f.frame();
    // Three events reach left, for the finger's press, the hover's arrival and the finger's move,
    // and each carries a single touch. A 2 would mean that finger and hover had been mixed.
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 1, 1}));
    f.touches.cancelAll(f.time);  // to the background: the hover ends with the fingers
    f.frame();
    EXPECT_FALSE(f.touches.hover());
    EXPECT_EQ(f.seen.back(), "L:");
}
