// One-finger drag and drop with targets: what is raised, in which order, and what is ignored.
#include "framework/events/DragEvent.h"
#include "framework/events/DragHandler.h"

#include "engine/core/Lifetime.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using framework::DragEvent;
using framework::DragHandler;

namespace {

constexpr const char* DRAG_TYPES[] = {DragEvent::DRAG_START, DragEvent::DRAG_END, DragEvent::DRAG_ENTER,
                                      DragEvent::DRAG_EXIT};
constexpr const char* DROP_TYPES[] = {DragEvent::DROP_ENTER, DragEvent::DROP_EXIT, DragEvent::DROP_ON};

class DragStage : public ::testing::Test {
protected:
    engine::Host host{engine::HostOptions{
        .screenWidth = 1024, .screenHeight = 768, .headless = true, .nullRenderer = true}};
    std::shared_ptr<engine::Sprite> root = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::Sprite> layer = std::make_shared<engine::Sprite>();
    /// 50 x 50 at (100, 100).
    std::shared_ptr<engine::Quad> piece = std::make_shared<engine::Quad>(50, 50);
    /// What was raised, as "type" on the piece and "type:name" on a target (DRAG_MOVED left out).
    std::vector<std::string> events;
    int moves = 0;
    /// The test's own listeners live as long as it does.
    engine::Lifetime listening;

    void SetUp() override {
        host.setStageSize(1024, 768);
        host.setRoot(root);
        root->addChild(layer);
        piece->setName("piece");
        piece->setPosition(100, 100);
        layer->addChild(piece);
        record(*piece, "");
        piece->addEventListener(DragEvent::DRAG_MOVED, [this](engine::Event&) { ++moves; }, listening.token());
    }

    void record(engine::DisplayObject& object, const std::string& suffix) {
        const auto listen = [&](const char* type) {
            object.addEventListener(type, [this, type, suffix](engine::Event& e) {
                auto* drag = dynamic_cast<DragEvent*>(&e);
                ASSERT_NE(drag, nullptr);
                EXPECT_EQ(drag->dragged(), piece.get());
                EXPECT_FALSE(e.bubbles());
                events.push_back(suffix.empty() ? std::string(type) : std::string(type) + ":" + suffix);
            }, listening.token());
        };
        if (suffix.empty())
            for (const char* type : DRAG_TYPES) listen(type);
        else
            for (const char* type : DROP_TYPES) listen(type);
    }

    /// A target square of `size` at (x, y), named and recorded.
    std::shared_ptr<engine::Quad> target(const std::string& name, float x, float y, float size = 60) {
        auto t = std::make_shared<engine::Quad>(size, size, 0x00ff00);
        t->setName(name);
        t->setPosition(x, y);
        layer->addChildAt(t, 0);
        record(*t, name);
        return t;
    }

    void down(int id, float x, float y) {
        host.touchDown(id, x, y);
        host.advanceFrame();
    }
    void move(int id, float x, float y) {
        host.touchMove(id, x, y);
        host.advanceFrame();
    }
    void up(int id, float x, float y) {
        host.touchUp(id, x, y);
        host.advanceFrame();
    }
    engine::Point at() const { return {piece->x(), piece->y()}; }
};

TEST_F(DragStage, DroppedOnATargetTheObjectFollowsTheFingerAndTheTargetGetsTheDrop) {
    auto a = target("a", 400, 100);
    DragHandler handler(piece, {a});
    down(0, 110, 110);
    EXPECT_TRUE(handler.isDragged());
    EXPECT_EQ(handler.originalPosition(), (engine::Point{100, 100}));
    move(0, 210, 130);
    EXPECT_EQ(at(), (engine::Point{200, 120})) << "moved by the finger's movement, not to the finger";
    EXPECT_TRUE(handler.collidingTargets().empty());
    move(0, 410, 120);
    ASSERT_EQ(handler.collidingTargets().size(), 1u);
    EXPECT_EQ(handler.collidingTargets()[0], a);
    up(0, 410, 120);
    EXPECT_FALSE(handler.isDragged());
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(events, (std::vector<std::string>{DragEvent::DRAG_START, DragEvent::DRAG_ENTER, "dropEnter:a",
                                                DragEvent::DRAG_END, "dropOn:a"}));
    EXPECT_TRUE(handler.collidingTargets().empty());
    EXPECT_EQ(handler.originalPosition(), (engine::Point{400, 110})) << "the drop position";
}

TEST_F(DragStage, DroppedOffEveryTargetOnlyTheDragEnds) {
    auto a = target("a", 400, 100);
    auto b = target("b", 400, 300);
    DragHandler handler(piece, {a, b});
    down(0, 110, 110);
    // Through a, then out of it, and dropped in the open.
    move(0, 410, 110);
    move(0, 610, 110);
    up(0, 610, 110);
    EXPECT_EQ(events, (std::vector<std::string>{DragEvent::DRAG_START, DragEvent::DRAG_ENTER, "dropEnter:a",
                                                DragEvent::DRAG_EXIT, "dropExit:a", DragEvent::DRAG_END}));
    EXPECT_EQ(handler.originalPosition(), (engine::Point{600, 100}));
}

TEST_F(DragStage, OverlappingTargetsTheFirstEnteredGetsTheDropTheOthersAreExited) {
    // a and b overlap around x 460..520; the finger comes from the left or from the right.
    const struct {
        std::string name;
        float fromX;
        std::vector<std::string> expected;
    } cases[] = {
        {"from the left",
         110,
         {DragEvent::DRAG_START, DragEvent::DRAG_ENTER, "dropEnter:a", DragEvent::DRAG_ENTER, "dropEnter:b",
          DragEvent::DRAG_END, "dropOn:a", "dropExit:b"}},
        {"from the right",
         810,
         {DragEvent::DRAG_START, DragEvent::DRAG_ENTER, "dropEnter:b", DragEvent::DRAG_ENTER, "dropEnter:a",
          DragEvent::DRAG_END, "dropOn:b", "dropExit:a"}},
    };
    auto a = target("a", 400, 100, 100);
    auto b = target("b", 480, 100, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        piece->setPosition(c.fromX - 10, 100);
        DragHandler handler(piece, {a, b});
        down(0, c.fromX, 110);
        // Onto the far side of the first target, then onto the overlap.
        move(0, c.fromX < 400 ? 420 : 560, 110);
        move(0, 480, 110);
        ASSERT_EQ(handler.collidingTargets().size(), 2u);
        up(0, 480, 110);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(DragStage, OutOfATargetAndBackInExitsThenEntersAgain) {
    auto a = target("a", 400, 100);
    DragHandler handler(piece, {a});
    down(0, 110, 110);
    move(0, 410, 110);
    move(0, 210, 110);
    move(0, 410, 110);
    up(0, 410, 110);
    EXPECT_EQ(events, (std::vector<std::string>{DragEvent::DRAG_START, DragEvent::DRAG_ENTER, "dropEnter:a",
                                                DragEvent::DRAG_EXIT, "dropExit:a", DragEvent::DRAG_ENTER,
                                                "dropEnter:a", DragEvent::DRAG_END, "dropOn:a"}));
}

TEST_F(DragStage, AnObjectStartingOnATargetEntersItAtOnce) {
    auto a = target("a", 90, 90);
    DragHandler handler(piece, {a});
    down(0, 110, 110);
    EXPECT_EQ(events, (std::vector<std::string>{DragEvent::DRAG_START, DragEvent::DRAG_ENTER, "dropEnter:a"}));
    up(0, 110, 110);
    EXPECT_EQ(events.back(), "dropOn:a");
}

TEST_F(DragStage, ASecondFingerDuringADragIsIgnored) {
    auto a = target("a", 400, 100);
    DragHandler handler(piece, {a});
    down(0, 110, 110);
    // A second finger pressed on the object itself, then moved and lifted: the first one leads.
    down(1, 130, 130);
    move(1, 330, 530);
    EXPECT_EQ(at(), (engine::Point{100, 100}));
    move(0, 160, 110);
    EXPECT_EQ(at(), (engine::Point{150, 100}));
    up(1, 330, 530);
    EXPECT_TRUE(handler.isDragged());
    // A finger elsewhere on the stage changes nothing either.
    down(2, 800, 600);
    move(2, 900, 700);
    move(0, 410, 110);
    EXPECT_EQ(at(), (engine::Point{400, 100}));
    up(0, 410, 110);
    up(2, 900, 700);
    EXPECT_EQ(events, (std::vector<std::string>{DragEvent::DRAG_START, DragEvent::DRAG_ENTER, "dropEnter:a",
                                                DragEvent::DRAG_END, "dropOn:a"}));
    // A finger pressed on the object during a drag does not take over after it.
    down(0, 410, 110);
    down(3, 420, 120);
    up(0, 410, 110);
    move(3, 620, 120);
    EXPECT_EQ(at(), (engine::Point{400, 100}));
    up(3, 620, 120);
    down(4, 430, 130);
    move(4, 530, 130);
    EXPECT_EQ(at(), (engine::Point{500, 100}));
    up(4, 530, 130);
}

TEST_F(DragStage, TouchesOnADisabledHandlerAndMovesWithoutAPressDoNothing) {
    auto a = target("a", 400, 100);
    DragHandler handler(piece, {a});
    handler.setEnabled(false);
    down(0, 110, 110);
    move(0, 410, 110);
    EXPECT_FALSE(handler.isDragged());
    // Enabled while that finger is still down: its moves and its end start nothing.
    handler.setEnabled(true);
    move(0, 420, 110);
    up(0, 420, 110);
    // A finger pressed elsewhere and slid over the object neither.
    down(1, 20, 110);
    move(1, 110, 110);
    up(1, 110, 110);
    EXPECT_EQ(at(), (engine::Point{100, 100}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(moves, 0);
}

TEST_F(DragStage, DisablingDuringADragEndsItWhereTheObjectIs) {
    auto a = target("a", 400, 100);
    DragHandler handler(piece, {a});
    down(0, 110, 110);
    move(0, 410, 110);
    handler.setEnabled(false);
    EXPECT_FALSE(handler.isDragged());
    EXPECT_EQ(events.back(), "dropOn:a");
    move(0, 610, 110);
    up(0, 610, 110);
    EXPECT_EQ(at(), (engine::Point{400, 100}));
}

TEST_F(DragStage, PauseEndsTheDragAndTheFingerDragsNothingAfterwards) {
    auto a = target("a", 400, 100);
    DragHandler handler(piece, {a});
    down(0, 110, 110);
    move(0, 410, 110);
    handler.pause();
    EXPECT_FALSE(handler.isDragged());
    EXPECT_EQ(events, (std::vector<std::string>{DragEvent::DRAG_START, DragEvent::DRAG_ENTER, "dropEnter:a",
                                                DragEvent::DRAG_END, "dropOn:a"}));
    EXPECT_EQ(handler.originalPosition(), (engine::Point{400, 100}));
    // The finger stays down through the pause, a new one is pressed, both are lifted after resume.
    move(0, 610, 110);
    down(1, 420, 120);
    handler.resume();
    move(0, 700, 110);
    move(1, 500, 120);
    up(0, 700, 110);
    up(1, 500, 120);
    EXPECT_EQ(at(), (engine::Point{400, 100}));
    EXPECT_EQ(events.size(), 5u);
    // A drag after the pause works as before.
    down(2, 410, 110);
    move(2, 210, 110);
    up(2, 210, 110);
    EXPECT_EQ(at(), (engine::Point{200, 100}));
    EXPECT_EQ(events.back(), DragEvent::DRAG_END);
    // endDrag without a drag does nothing.
    handler.endDrag();
    EXPECT_EQ(events.back(), DragEvent::DRAG_END);
}

TEST_F(DragStage, TheHitAreaReplacesTheBoundsInTheCollisionTest) {
    auto a = target("a", 400, 100);
    DragHandler handler(piece, {a});
    // Only the right half of the piece counts.
    handler.setHitArea(engine::Rectangle{40, 0, 10, 50});
    down(0, 110, 110);
    move(0, 470, 110);  // the piece at 460..510: its left part over a (400..460) does not count
    EXPECT_TRUE(handler.collidingTargets().empty());
    move(0, 400, 110);
    EXPECT_EQ(handler.collidingTargets().size(), 1u);
    up(0, 400, 110);
}

TEST_F(DragStage, TargetListsAddReplaceAndRemove) {
    auto a = target("a", 400, 100);
    auto b = target("b", 400, 300);
    DragHandler handler(piece);
    EXPECT_TRUE(handler.targets().empty());
    handler.addTarget(nullptr);
    handler.addTargets({a, nullptr, a});
    handler.addTarget(b);
    EXPECT_EQ(handler.targets(), (DragHandler::DisplayObjectList{a, b}));

    down(0, 110, 110);
    move(0, 410, 110);
    ASSERT_EQ(handler.collidingTargets().size(), 1u);
    // Setting the targets empties the overlaps without a word.
    handler.setTargets({b});
    EXPECT_TRUE(handler.collidingTargets().empty());
    EXPECT_EQ(handler.targets(), (DragHandler::DisplayObjectList{b}));
    move(0, 410, 310);
    EXPECT_EQ(events.back(), "dropEnter:b");
    // A target taken out during the drag is left at the next move and never dropped on.
    EXPECT_TRUE(handler.removeTarget(b.get()));
    EXPECT_FALSE(handler.removeTarget(b.get()));
    move(0, 412, 310);
    EXPECT_EQ(events.back(), "dropExit:b");
    up(0, 412, 310);
    EXPECT_EQ(events.back(), DragEvent::DRAG_END);
}

TEST_F(DragStage, ATargetGoneDuringADragIsForgotten) {
    auto a = target("a", 400, 100);
    auto b = target("b", 400, 300);
    DragHandler handler(piece, {a, b});
    down(0, 110, 110);
    move(0, 410, 110);
    a->removeFromParent(true);
    a.reset();
    move(0, 411, 110);
    EXPECT_TRUE(handler.collidingTargets().empty());
    EXPECT_EQ(handler.targets().size(), 1u);
    EXPECT_EQ(events.back(), DragEvent::DRAG_EXIT);
    up(0, 411, 110);
    EXPECT_EQ(events.back(), DragEvent::DRAG_END);
}

TEST_F(DragStage, TheObjectMovesInItsParentsUnits) {
    // In a layer scaled by 2 the object moves half the finger's stage movement and stays under it.
    layer->setScale(2);
    DragHandler handler(piece);
    down(0, 210, 210);
    move(0, 410, 310);
    EXPECT_EQ(at(), (engine::Point{200, 150}));
    up(0, 410, 310);
}

TEST_F(DragStage, TargetsOfAnotherTreeNeverOverlap) {
    auto elsewhere = std::make_shared<engine::Quad>(2000, 2000);
    DragHandler handler(piece, {elsewhere});
    down(0, 110, 110);
    move(0, 120, 110);
    EXPECT_TRUE(handler.collidingTargets().empty());
    up(0, 120, 110);
}

TEST_F(DragStage, TheHandlerOrTheObjectGoingAwayMidDragLeavesNoListenerAndRaisesNothing) {
    auto a = target("a", 400, 100);
    const int pieceListeners = piece->listenerCount();
    {
        DragHandler handler(piece, {a});
        down(0, 110, 110);
        move(0, 410, 110);
    }
    EXPECT_EQ(piece->listenerCount(), pieceListeners);
    move(0, 610, 110);
    up(0, 610, 110);
    EXPECT_EQ(events.back(), "dropEnter:a");

    // Disposed by a listener of its own drop: the handler stops there.
    events.clear();
    DragHandler handler(piece, {a});
    a->addEventListener(DragEvent::DROP_ON, [this](engine::Event&) { piece->removeFromParent(true); }, listening.token());
    down(0, 410, 110);
    up(0, 410, 110);
    EXPECT_TRUE(piece->isDisposed());
    EXPECT_FALSE(handler.isDragged());
    down(0, 410, 110);
    up(0, 410, 110);
}

TEST_F(DragStage, AHandlerDestroyedByADragEndListenerStopsQuietly) {
    auto a = target("a", 400, 100);
    auto handler = std::make_unique<DragHandler>(piece, DragHandler::DisplayObjectList{a});
    piece->addEventListener(DragEvent::DRAG_END, [&](engine::Event&) { handler.reset(); }, listening.token());
    down(0, 110, 110);
    move(0, 410, 110);
    up(0, 410, 110);
    EXPECT_FALSE(handler);
    EXPECT_EQ(events.back(), DragEvent::DRAG_END) << "no drop after the handler went";
}

}  // namespace
