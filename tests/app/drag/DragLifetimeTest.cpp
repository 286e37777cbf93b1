// The drag pieces disposed in the middle of a drag, a move, a fade or a slide go at once and leave
// nothing behind: no object, listener, tween or delayed call.
#include "app/lifetime/LifetimeFixture.h"

#include "app/game/display/Hint.h"
#include "app/game/display/HintLabel.h"
#include "app/game/display/HintsContainer.h"
#include "app/game/display/SnapPoint.h"
#include "app/game/geography/ElementRequest.h"

#include "framework/events/DragEvent.h"
#include "framework/events/DragHandler.h"

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"

using app::Game;
using app::Hint;

namespace {

// Walks the game to an empty level screen, lays a tray, two snap points and two hints on a layer
// of its own, then disposes one hint under a moving finger and the whole layer while the other
// hint slides. SetUp has to pass the title, world map and game screens in that order and load both
// pictures before the first census, so that what the game keeps for itself counts on both sides.
// Weak pointers show that the pieces go at once; a second census, three seconds later, shows that
// nothing stayed.
class DragLifetimeTest : public LifetimeFixture {
protected:
    void SetUp() override {
        LifetimeFixture::SetUp();
        boot();
        useEmptyGameScreen();
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
        raise(Game::SELECT_GAME_MODE);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        raise(Game::CHOOSE_LEVEL, 0);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
        auto list = std::make_shared<app::ElementRequestList>(
            app::ElementRequestList{{"italy", "FL", {}}, {"colosseum", "MN", {}}});
        bool loaded = false;
        engine::Lifetime listening;
        // Listens before the load is asked for, so a completion raised at once is not missed. The
        // token's lifetime is declared after the flag and so ends before it, and the listener does
        // not outlast what it writes to.
        app::Geography::instance().addEventListener(
            app::Geography::ELEMENT_LOADING_COMPLETE, [&](engine::Event&) { loaded = true; }, listening.token());
        ASSERT_TRUE(app::Geography::instance().loadElementsAssets(list));
        for (int i = 0; i < 600 && !loaded; ++i) host->advanceFrame();
        ASSERT_TRUE(loaded);
        settle();
        screen = dynamic_cast<engine::DisplayObjectContainer*>(nav().activeScreen());
        ASSERT_NE(screen, nullptr);
    }
    engine::DisplayObjectContainer* screen = nullptr;
};

TEST_F(DragLifetimeTest, AHintDisposedDuringADragLeavesNothingBehind) {
    const Census before = census();
    std::weak_ptr<Hint> weakHint;
    std::weak_ptr<app::HintLabel> weakLabel;
    std::weak_ptr<engine::Sprite> weakLayer;
    {
        auto layer = std::make_shared<engine::Sprite>();
        screen->addChild(layer);
        weakLayer = layer;
        auto tray = std::make_shared<app::HintsContainer>(3);
        tray->setPosition(512, 768);
        layer->addChild(tray);
        auto snapA = std::make_shared<app::SnapPoint>("italy");
        auto snapB = std::make_shared<app::SnapPoint>("colosseum");
        snapA->placeAt(400, 300);
        snapB->placeAt(600, 300);
        layer->addChild(snapA);
        layer->addChild(snapB);
        auto hint = std::make_shared<Hint>("colosseum", "MN");
        auto other = std::make_shared<Hint>("italy", "FL");
        // The braces copy both shared pointers, but the copies end with the loop and do not hold
        // the hints when they are disposed below.
        for (auto& h : {hint, other}) {
            h->fitSize(Hint::HINT_MAX_SIZE);
            tray->addHint(h);
            h->setDraggable(true);
            h->dragHandler()->addTargets({snapA, snapB});
            layer->addChild(h);
            // As a level does: the label follows the drag, the snap points light up.
            h->addEventListener(
                framework::DragEvent::DRAG_MOVED,
                [raw = h.get(), l = layer.get()](engine::Event&) {
                    // Plain pointers: a shared pointer to the hint, kept in a listener on that
                    // same hint, would hold it alive for good.
                    raw->showLabel();
                    l->addChild(raw->label());
                },
                layer->lifetime());
        }
        tray->placeHints();
        tray->showContainer();
        tray->showValidateButton();
        // The other hint lies on a snap point, cross referenced, and slides; this one fades in.
        other->setSnap(snapA);
        snapA->setHint(other);
        other->moveTo(snapA->position(), 2);
        hint->fadeIn();
        host->advanceFrames(2);

        const engine::Rectangle b = hint->getBounds(nullptr);
        host->touchDown(0, b.x + b.width / 2, b.y + b.height / 2);
        host->advanceFrame();
        host->touchMove(0, 600, 320);
        host->advanceFrame();
        // Without a real drag and a label on the layer, the checks below would pass without
        // testing a disposal in mid-drag.
        ASSERT_TRUE(hint->dragHandler()->isDragged());
        ASSERT_TRUE(hint->hasLabel());
        ASSERT_NE(hint->label()->parent(), nullptr);
        snapB->setHint(hint);
        hint->setSnap(snapB);
        weakHint = hint;
        weakLabel = hint->label();

        // Gone in the middle of its drag: its label goes with it, its snap point forgets it.
        hint->removeFromParent(true);
        // Drops the test's own last reference. The weak pointers are read before another frame
        // runs, so a release put off to a later frame would fail.
        hint.reset();
        EXPECT_TRUE(weakHint.expired()) << "a disposed hint is kept alive";
        EXPECT_TRUE(weakLabel.expired()) << "its label stayed behind";
        EXPECT_EQ(snapB->hint(), nullptr);
        // The finger is still down: its move and release now come after the hint they were
        // dragging has gone.
        host->touchMove(0, 650, 330);
        host->advanceFrame();
        host->touchUp(0, 650, 330);
        host->advanceFrame();

        // The rest goes mid-slide.
        layer->removeFromParent(true);
    }
    EXPECT_TRUE(weakLayer.expired());
    // Longer than the 2 second slide, so a tween or delayed call left behind has had time to run
    // before the count.
    host->advanceTime(3);
    const Census after = census();
    EXPECT_TRUE(after.sameObjectsAs(before)) << before << "\n" << after << "\n" << classDifference(before, after);
}

}  // namespace
