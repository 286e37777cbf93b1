// Snap points (their marks and states, the hint lying on them) and the hints tray (spots, slots,
// slides and the validate button).
#include "DragFixture.h"

#include "app/display/ButtonTitle.h"
#include "app/display/UiTexture.h"
#include "app/game/display/Hint.h"
#include "app/game/display/HintsContainer.h"
#include "app/game/display/SnapPoint.h"

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/text/TextField.h"
#include "app/support/TestOwner.h"

using app::Hint;
using app::HintsContainer;
using app::SnapPoint;

namespace {

// Builds trays, flags and snap points straight on a layer of the game screen and checks their
// rules from outside. A tray keeps a fixed row of slots, which say who is in it, and a list of
// spots, which say where; addHint fills a slot, then placeHints works out the spots from the
// hints' sizes and moves the hints there. The hints stay children of the layer, and neither tray
// nor snap point may keep one alive. The background and the validate button trade places by
// sliding, so the tests advance the clock before they measure.
class SnapPointAndTrayTest : public DragFixture {
protected:
    void SetUp() override {
        enterGameScreen();
        loadPictures({{"italy", "FL"}, {"france", "FL"}, {"spain", "FL"}});
    }
    std::shared_ptr<HintsContainer> tray() {
        auto t = std::make_shared<HintsContainer>(3);
        // The bottom middle of the stage, cut to a whole unit: a width of 1025 gives 512.
        t->setPosition(static_cast<float>(static_cast<int>(stageWidth()) >> 1), stageHeight());
        layer->addChild(t);
        return t;
    }
    // The size has to be set before placeHints, which spaces the hints by their widths. The hint
    // goes on the layer, not in the tray.
    std::shared_ptr<Hint> flag(const std::string& country, float size) {
        auto h = std::make_shared<Hint>(country, "FL");
        h->fitSize(size);
        layer->addChild(h);
        return h;
    }
};

TEST_F(SnapPointAndTrayTest, ASnapPointIsAMarkCentredOnItsPosition) {
    auto snap = std::make_shared<SnapPoint>("eiffel_tower");
    layer->addChild(snap);
    snap->placeAt(321, 123);
    EXPECT_EQ(snap->name(), "snap_eiffel_tower");
    EXPECT_EQ(snap->elementName(), "eiffel_tower");
    EXPECT_EQ(snap->position(), (engine::Point{321, 123}));
    snap->placeAtPoint({300, 200});
    EXPECT_EQ(snap->position(), (engine::Point{300, 200}));
    EXPECT_TRUE(snap->enabled());
    EXPECT_EQ(snap->hint(), nullptr);
    EXPECT_EQ(snap->state(), SnapPoint::STATE_IDLE);
    EXPECT_EQ(snap->image()->texture(), app::uiTexture(SnapPoint::TEXTURE));
    const auto centre = [&] { return centreOf(*snap); };
    EXPECT_NEAR(centre().x, 300, 1e-3);
    EXPECT_NEAR(centre().y, 200, 1e-3);
    const float idleWidth = snap->width();

    snap->setState(SnapPoint::STATE_HOVERED);
    EXPECT_EQ(snap->state(), SnapPoint::STATE_HOVERED);
    EXPECT_EQ(snap->image()->texture(), app::uiTexture(SnapPoint::TEXTURE_HOVERED));
    EXPECT_FLOAT_EQ(snap->image()->scaleX(), 1.2f);
    EXPECT_NEAR(snap->width(), idleWidth * 1.2f, 0.01);
    EXPECT_NEAR(centre().x, 300, 1e-3) << "grows about its centre";
    EXPECT_NEAR(centre().y, 200, 1e-3);

    // A value of neither state is logged and changes nothing.
    const std::size_t before = engine::Log::lines().size();
    snap->setState("bogus");
    EXPECT_EQ(snap->state(), SnapPoint::STATE_HOVERED);
    EXPECT_EQ(snap->image()->texture(), app::uiTexture(SnapPoint::TEXTURE_HOVERED));
    EXPECT_GE(engine::Log::find("Wrong SnapPoint.state value bogus", before), 0);

    snap->setState(SnapPoint::STATE_IDLE);
    EXPECT_EQ(snap->image()->texture(), app::uiTexture(SnapPoint::TEXTURE));
    EXPECT_FLOAT_EQ(snap->image()->scaleX(), 1);
    EXPECT_NEAR(snap->width(), idleWidth, 0.01);
}

TEST_F(SnapPointAndTrayTest, AHintAndItsSnapPointDoNotKeepEachOtherAlive) {
    std::weak_ptr<Hint> weakHint;
    std::weak_ptr<SnapPoint> weakSnap;
    {
        auto hint = std::make_shared<Hint>("italy", "FL");
        auto snap = std::make_shared<SnapPoint>("italy");
        // Two shared pointers held by each other would keep both objects alive past the block;
        // that both expire shows there is no such ring.
        hint->setSnap(snap);
        snap->setHint(hint);
        EXPECT_EQ(hint->snap(), snap);
        EXPECT_EQ(snap->hint(), hint);
        weakHint = hint;
        weakSnap = snap;
    }
    EXPECT_TRUE(weakHint.expired());
    EXPECT_TRUE(weakSnap.expired());

    // Disposing either side clears the other's reference to it.
    auto hint = flag("italy", 130);
    auto snap = std::make_shared<SnapPoint>("italy");
    layer->addChild(snap);
    hint->setSnap(snap);
    snap->setHint(hint);
    snap->removeFromParent(true);
    // The test still holds the snap point, so a null here comes from the disposal itself and not
    // from an expired pointer.
    EXPECT_EQ(hint->snap(), nullptr);
    auto other = std::make_shared<SnapPoint>("italy");
    layer->addChild(other);
    hint->setSnap(other);
    other->setHint(hint);
    hint->removeFromParent(true);
    EXPECT_EQ(other->hint(), nullptr);
}

TEST_F(SnapPointAndTrayTest, TheTrayIsItsBackgroundWithTheButtonBelow) {
    auto t = tray();
    EXPECT_EQ(t->name(), "hintsContainer");
    EXPECT_FALSE(t->touchable());
    ASSERT_NE(t->bg(), nullptr);
    EXPECT_EQ(t->bg()->texture(), app::uiTexture(HintsContainer::BACKGROUND_TEXTURE));
    EXPECT_FLOAT_EQ(t->bg()->alpha(), 0);
    EXPECT_FLOAT_EQ(t->bg()->pivotX(), t->bg()->width() / 2);
    EXPECT_FLOAT_EQ(t->bg()->pivotY(), 0);
    // The pivot at the foot of the background makes the tray's position its bottom edge, so it can
    // be placed by the height of the stage.
    EXPECT_FLOAT_EQ(t->pivotY(), t->bg()->height());
    // The button waits at y 300, yet adds nothing to the tray's height while it is hidden.
    EXPECT_FLOAT_EQ(t->height(), t->bg()->height());
    // The background's bottom middle is the tray's position: the bottom of the screen.
    const engine::Rectangle b = t->bg()->getBounds(nullptr);
    EXPECT_FLOAT_EQ(b.bottom(), stageHeight());
    EXPECT_FLOAT_EQ(b.x + b.width / 2, t->x());
    auto* button = t->validateButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name(), "validateButton");
    EXPECT_EQ(dynamic_cast<engine::TextField*>(button->label())->text(), "Validate");
    EXPECT_EQ((engine::Point{button->x(), button->y()}), (engine::Point{0, 300}));
    EXPECT_FLOAT_EQ(button->pivotX(), static_cast<float>(static_cast<int>(button->width()) >> 1));
    EXPECT_EQ(host->findObject("validateButton"), nullptr) << "nothing to press yet";
    EXPECT_TRUE(t->spots().empty());
    EXPECT_EQ(t->hints(), (std::vector<std::shared_ptr<Hint>>(3)));
}

TEST_F(SnapPointAndTrayTest, SpotsAlternateRightAndLeftOfTheFirst) {
    auto t = tray();
    auto a = flag("italy", 100);
    auto b = flag("france", 80);
    auto c = flag("spain", 120);
    for (auto* h : {&a, &b, &c}) EXPECT_TRUE(t->addHint(*h));
    EXPECT_FLOAT_EQ(t->bg()->alpha(), 1);
    t->placeHints();
    // The sizes are 100, 80 and 120. The second spot lies half of 100 plus half of 80 plus a gap
    // of 25 to the right, which is 115; the third lies 50 + 60 + 25 = 135 to the left. Spots are
    // offsets from the tray's position, so -35 is 35 above its bottom edge.
    ASSERT_EQ(t->spots().size(), 3u);
    EXPECT_EQ(t->spots()[0], (engine::Point{0, -35}));
    EXPECT_EQ(t->spots()[1], (engine::Point{115, -35}));
    EXPECT_EQ(t->spots()[2], (engine::Point{-135, -35}));
    // Placed in the tray's parent's space: the hints are not its children.
    EXPECT_EQ(a->parent(), layer.get());
    EXPECT_EQ((engine::Point{a->x(), a->y()}), (engine::Point{t->x(), t->y() - 35}));
    EXPECT_EQ((engine::Point{b->x(), b->y()}), (engine::Point{t->x() + 115, t->y() - 35}));
    EXPECT_EQ((engine::Point{c->x(), c->y()}), (engine::Point{t->x() - 135, t->y() - 35}));
    EXPECT_EQ(t->getSpotByHint(b.get()), t->spots()[1]);
    // Placing again makes the same spots, not more.
    t->placeHints();
    EXPECT_EQ(t->spots().size(), 3u);
    t->clearSpots();
    EXPECT_TRUE(t->spots().empty());
    EXPECT_EQ(t->getSpotByHint(b.get()), std::nullopt);
}

TEST_F(SnapPointAndTrayTest, SlotsHoldOneHintEachAndForgetHintsThatGo) {
    auto t = tray();
    auto a = flag("italy", 130);
    auto b = flag("france", 130);
    auto c = flag("spain", 130);
    auto d = flag("italy", 130);
    EXPECT_FALSE(t->addHint(nullptr));
    EXPECT_TRUE(t->addHint(a));
    EXPECT_FALSE(t->addHint(a)) << "already in a slot";
    EXPECT_TRUE(t->addHint(b));
    EXPECT_TRUE(t->addHint(c));
    EXPECT_FALSE(t->addHint(d)) << "every slot taken";
    EXPECT_EQ(t->slotOf(b.get()), 1);
    t->removeHint(b.get());
    // The second removal finds no slot and changes nothing. The hole stays where it was and the
    // others do not move up, so slot 1 is what the next hint gets.
    t->removeHint(b.get());
    EXPECT_EQ(t->hints(), (std::vector<std::shared_ptr<Hint>>{a, nullptr, c}));
    EXPECT_TRUE(t->addHint(d));
    EXPECT_EQ(t->slotOf(d.get()), 1) << "the first empty slot";
    t->placeHints();
    // Glued back to another spot, a hint leaves the slot it held.
    t->setHintAt(2, a);
    // Slot 2 belonged to c, which is pushed out, and a's old slot 0 is emptied, so one hint does
    // not hold two slots.
    EXPECT_EQ(t->hints(), (std::vector<std::shared_ptr<Hint>>{nullptr, d, a}));
    EXPECT_EQ(t->getSpotByHint(a.get()), t->spotOfSlot(2));
    // A hint that goes leaves its slot empty.
    c->removeFromParent(true);
    // The test lets go of its own pointer as well, so nothing but the tray could still keep the
    // hint alive.
    c.reset();
    a->removeFromParent(true);
    a.reset();
    EXPECT_EQ(t->hints(), (std::vector<std::shared_ptr<Hint>>{nullptr, d, nullptr}));
}

TEST_F(SnapPointAndTrayTest, TheValidateButtonSlidesInAndRaisesValidateAnswerOnce) {
    auto t = tray();
    auto a = flag("italy", 130);
    t->addHint(a);
    t->placeHints();
    // Pushes the background down so that showContainer has a way to go; from y 0 no slide could be
    // seen.
    t->bg()->setY(120);
    t->showContainer();
    host->advanceTime(0.25);
    // Still on its way after 0.25 seconds and at rest after 0.55, so the two checks bound the
    // length of the slide.
    EXPECT_GT(t->bg()->y(), 1);
    host->advanceTime(0.3);
    EXPECT_FLOAT_EQ(t->bg()->y(), 0);

    int validated = 0;
    // Listens on the layer, the tray's parent, so the event has to bubble to be heard here.
    layer->addEventListener(HintsContainer::VALIDATE_ANSWER, [&](engine::Event& e) {
        EXPECT_TRUE(e.bubbles());
        EXPECT_EQ(e.target(), t.get());
        ++validated;
    }, testOwner());
    t->showValidateButton();
    // The tray lets touches through while the button is up; the button inside it could not be
    // pressed otherwise.
    EXPECT_TRUE(t->touchable());
    EXPECT_TRUE(t->validateButtonShown());
    host->advanceTime(0.55);
    EXPECT_FLOAT_EQ(t->validateButton()->y(), HintsContainer::VALIDATE_BUTTON_SHOWN_Y);
    EXPECT_FLOAT_EQ(t->bg()->y(), HintsContainer::HIDDEN_Y);
    // The button stands in the tray's place, on the screen, never above the tray's top edge.
    const engine::Rectangle button = t->validateButton()->getBounds(nullptr);
    EXPECT_GE(button.top(), t->y() - t->bg()->height());
    EXPECT_LT(button.bottom(), stageHeight());
    ASSERT_TRUE(host->tapObject("validateButton"));
    EXPECT_EQ(validated, 1);
    // The tap still finds the button, which stays in view, but the answer has already been raised
    // for this showing.
    ASSERT_TRUE(host->tapObject("validateButton"));
    EXPECT_EQ(validated, 1) << "raised once per showing";

    t->hideValidateButton();
    EXPECT_FALSE(t->touchable());
    EXPECT_FALSE(t->validateButtonShown());
    // Out of reach at once, before the slide down has ended, so a late tap cannot validate.
    EXPECT_EQ(host->findObject("validateButton"), nullptr);
    host->advanceTime(0.55);
    EXPECT_FLOAT_EQ(t->validateButton()->y(), HintsContainer::HIDDEN_Y);

    // Shown again, it answers again; hidden before a release, it does not.
    t->showValidateButton();
    host->advanceTime(0.55);
    ASSERT_TRUE(host->tapObject("validateButton"));
    EXPECT_EQ(validated, 2);
    t->showValidateButton();
    host->advanceTime(0.55);
    const engine::Point at = centreOf(*t->validateButton());
    // Pressed while shown, hidden, then released: the order matters, as the answer would come with
    // the release and hiding has to cancel it.
    down(0, at);
    t->hideValidateButton();
    up(0, at);
    EXPECT_EQ(validated, 2);
}

}  // namespace
