// Hints: what each type shows, their geometry and sizes, their states, dragging, moves, fades, the
// label, and what happens to a picture that did not load.
#include "DragFixture.h"

#include "app/game/display/Hint.h"
#include "app/game/display/HintLabel.h"
#include "app/game/display/SnapPoint.h"

#include "framework/display/Half.h"
#include "framework/events/DragEvent.h"
#include "framework/events/DragHandler.h"

#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/text/TextField.h"
#include "app/game/GameContext.h"
#include "app/support/TestOwner.h"

using app::Hint;
using framework::DragEvent;

namespace {

// Puts single hints on a layer of the game screen and checks them from outside: geometry, size in
// each state, drags with simulated fingers, moves and fades by advancing the clock. A hint's
// origin is the bottom middle of its picture or text, and its bounds are those of an invisible
// touch zone, so width and fitSize speak of the zone. Pictures are resized by fitSize and by the
// dropped state; a text keeps its size except for an enlargement while dragged. setDraggable has
// to come before a test adds targets to the drag handler.
class HintTest : public DragFixture {
protected:
    void SetUp() override {
        enterGameScreen();
        // The japan flag is not among them, which the test of a missing picture relies on; a city
        // such as madrid shows text and needs none.
        loadPictures({{"italy", "FL"}, {"italy", "CO"}, {"eiffel_tower", "MN"}, {"mont_blanc", "MT"}});
    }
    // The position is that of the hint's origin. The hint starts unfitted and not draggable, so a
    // test turns on what it needs.
    std::shared_ptr<Hint> hint(const std::string& name, const std::string& type, engine::Point at = {300, 400}) {
        auto h = std::make_shared<Hint>(name, type);
        h->placeAtPoint(at);
        layer->addChild(h);
        return h;
    }
};

// Needs no running game, as the name comes from the two strings alone. FL and CO add a suffix that
// tells two pictures of one element apart, CITY and RE have no picture and give an empty name, and
// capitals are lowered.
TEST(HintTextures, PictureNamesFollowTheType) {
    const struct {
        const char* type;
        const char* texture;
    } cases[] = {{"FL", "italy_flag"}, {"CO", "italy_shape"}, {"MN", "italy"}, {"MT", "italy"},
                 {"CU", "italy"},      {"ET", "italy"},       {"TR", "italy"}, {"CITY", ""}, {"RE", ""}};
    for (const auto& c : cases) EXPECT_EQ(Hint::textureNameOf("italy", c.type), c.texture) << c.type;
    EXPECT_EQ(Hint::textureNameOf("Eiffel_Tower", "MN"), "eiffel_tower");
}

TEST_F(HintTest, APictureStandsOnItsBottomCentreInASquareTouchZone) {
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"italy", "FL"}, {"italy", "CO"}, {"eiffel_tower", "MN"}, {"mont_blanc", "MT"}}) {
        SCOPED_TRACE(type);
        auto h = hint(name, type);
        EXPECT_EQ(h->name(), "hint_" + name);
        EXPECT_EQ(h->elementName(), name);
        EXPECT_EQ(h->type(), type);
        EXPECT_FALSE(h->touchable()) << "a new hint takes no touches";
        EXPECT_FALSE(h->draggable());
        EXPECT_EQ(h->state(), "");
        ASSERT_NE(h->image(), nullptr);
        EXPECT_EQ(h->tf(), nullptr);
        EXPECT_FALSE(h->pictureMissing());
        EXPECT_EQ(h->image()->texture(), assets().getTexture(h->getTextureName()));
        // Measured in the hint's own space, so its place and scale drop out: a picture 200 wide
        // and 100 high runs from x -100 to 100 and from y -100 to 0, and its square zone is
        // centred at y -50.
        const engine::Rectangle picture = h->image()->getBounds(h.get());
        EXPECT_FLOAT_EQ(picture.x + picture.width / 2, 0);
        EXPECT_FLOAT_EQ(picture.bottom(), 0);
        ASSERT_NE(h->transparentBG(), nullptr);
        EXPECT_FLOAT_EQ(h->transparentBG()->alpha(), 0);
        const engine::Rectangle zone = h->transparentBG()->getBounds(h.get());
        const float side = std::max(picture.width, picture.height) + Hint::HINT_TOUCH_ZONE_ADD_SIZE;
        EXPECT_FLOAT_EQ(zone.width, side);
        EXPECT_FLOAT_EQ(zone.height, side);
        EXPECT_FLOAT_EQ(zone.x + zone.width / 2, 0);
        EXPECT_FLOAT_EQ(zone.y + zone.height / 2, -picture.height / 2);
        EXPECT_EQ(h->getBounds(h.get()), zone) << "the hint's bounds are its touch zone's";
        EXPECT_EQ(h->getChildIndex(h->transparentBG()), 0) << "behind the picture";
        EXPECT_TRUE(h->isFlattened());
        // Fitted: the zone, square, ends at the size asked.
        h->fitSize(Hint::HINT_MAX_SIZE_ON_MAP);
        EXPECT_NEAR(h->width(), 75, 1e-3);
        EXPECT_NEAR(h->height(), 75, 1e-3);
        EXPECT_FLOAT_EQ(h->scaleX(), h->scaleY());
    }
}

TEST_F(HintTest, ACityShowsItsTranslatedNameAboveItsOriginAndNeverResizes) {
    auto h = hint("madrid", "CITY");
    EXPECT_EQ(h->image(), nullptr);
    ASSERT_NE(h->tf(), nullptr);
    EXPECT_TRUE(h->showsText());
    EXPECT_EQ(h->tf()->text(), "Madrid");
    EXPECT_EQ(h->tf()->autoSize(), engine::AutoSize::Both);
    EXPECT_FLOAT_EQ(h->tf()->fontSize(), Hint::CITY_TEXT_SIZE);
    EXPECT_EQ(h->tf()->color(), 0xFFFFFFu);
    EXPECT_EQ(h->getTextureName(), "");
    const float w = h->tf()->width(), th = h->tf()->height();
    EXPECT_FLOAT_EQ(h->tf()->x(), static_cast<float>(framework::half(-w)));
    EXPECT_FLOAT_EQ(h->tf()->pivotY(), th);
    const engine::Rectangle zone = h->transparentBG()->getBounds(h.get());
    // The zone need not be square here: its width is the longer side of the text plus 50, its
    // height is fixed at 130, and it is centred on the text, whose bottom lies on the origin.
    EXPECT_FLOAT_EQ(zone.width, std::max(w, th) + 50);
    EXPECT_FLOAT_EQ(zone.height, 130);
    EXPECT_FLOAT_EQ(zone.y + zone.height / 2, -th / 2);
    const float scale = h->scaleX();
    h->fitSize(75);
    h->fitSize(500);
    EXPECT_FLOAT_EQ(h->scaleX(), scale);
    // No label: the name is already there.
    h->showLabel();
    EXPECT_FALSE(h->hasLabel());
}

TEST_F(HintTest, StatesResizeAsTheyChange) {
    // Width after the states in turn, for a hint fitted to 130 first; a city keeps its own size (1).
    const struct {
        // The order matters, since the size after a state can depend on the states before it; each
        // row therefore starts with a new flag and a new city.
        std::vector<std::string> states;
        // DRAGGED takes a 130 flag to 143, which is 1.1 times, and a second DRAGGED leaves it
        // there. DROPPED fits it to 75. NORMAL after DRAGGED or DROPPED keeps the width, while
        // HOVERED then NORMAL ends at 130 / 1.1, about 118.2. An unknown state changes neither
        // size nor state.
        float flagWidth;
        // Relative to the city's scale at the start. DRAGGED multiplies by 1.1, so twice gives
        // 1.21; leaving it for NORMAL or DROPPED brings the scale back to 1.
        float cityScale;
        std::string finalState;
    } cases[] = {
        {{Hint::STATE_DRAGGED}, 143, 1.1f, Hint::STATE_DRAGGED},
        {{Hint::STATE_DRAGGED, Hint::STATE_NORMAL}, 143, 1, Hint::STATE_NORMAL},
        {{Hint::STATE_DRAGGED, Hint::STATE_DROPPED}, 75, 1, Hint::STATE_DROPPED},
        {{Hint::STATE_DRAGGED, Hint::STATE_DROPPED, Hint::STATE_NORMAL}, 75, 1, Hint::STATE_NORMAL},
        {{Hint::STATE_DROPPED, Hint::STATE_HOVERED, Hint::STATE_DROPPED}, 75, 1, Hint::STATE_DROPPED},
        {{Hint::STATE_DROPPED, Hint::STATE_DROPPED}, 75, 1, Hint::STATE_DROPPED},
        {{Hint::STATE_HOVERED, Hint::STATE_NORMAL}, 130 / 1.1f, 1, Hint::STATE_NORMAL},
        {{Hint::STATE_DRAGGED, Hint::STATE_DRAGGED}, 143, 1.21f, Hint::STATE_DRAGGED},
        {{Hint::STATE_NORMAL, "bogus"}, 130, 1, Hint::STATE_NORMAL},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& s : c.states) trace += s + " ";
        SCOPED_TRACE(trace);
        auto flag = hint("italy", "FL");
        auto city = hint("madrid", "CITY");
        flag->fitSize(130);
        city->fitSize(130);
        const float cityScale = city->scaleX();
        for (const auto& s : c.states) {
            flag->setState(s);
            city->setState(s);
        }
        EXPECT_NEAR(flag->width(), c.flagWidth, 0.01);
        EXPECT_NEAR(flag->height(), c.flagWidth, 0.01);
        EXPECT_NEAR(city->scaleX() / cityScale, c.cityScale, 1e-4);
        EXPECT_EQ(flag->state(), c.finalState);
        EXPECT_EQ(city->state(), c.finalState);
        flag->removeFromParent(true);
        city->removeFromParent(true);
    }
}

TEST_F(HintTest, ADraggedHintTakesTheDraggedStateThenNormalAgain) {
    auto flag = hint("italy", "FL", {200, 400});
    auto city = hint("madrid", "CITY", {600, 400});
    auto snap = std::make_shared<app::SnapPoint>("italy");
    snap->placeAt(400, 200);
    // Index 0 puts the mark behind the hints, so it does not take a press meant for a hint.
    layer->addChildAt(snap, 0);
    for (auto* h : {flag.get(), city.get()}) {
        h->fitSize(130);
        h->setDraggable(true);
        EXPECT_TRUE(h->touchable());
        EXPECT_TRUE(h->draggable());
        ASSERT_NE(h->dragHandler(), nullptr);
        h->dragHandler()->addTarget(snap);
    }
    const float cityScale = city->scaleX();

    // Whoever made it draggable listens after the hint: at its DRAG_START the state is set.
    std::vector<std::string> seen;
    // Both entries must read DRAGGED: the hint's own listener sets the state before this one at
    // the start and clears it after this one at the end. In the reverse order the list would hold
    // an empty state and NORMAL.
    flag->addEventListener(DragEvent::DRAG_START, [&](engine::Event&) { seen.push_back(flag->state()); }, testOwner());
    flag->addEventListener(DragEvent::DRAG_END, [&](engine::Event&) { seen.push_back(flag->state()); }, testOwner());
    const engine::Point from = centreOf(*flag);
    down(0, from);
    EXPECT_TRUE(flag->dragHandler()->isDragged());
    EXPECT_NEAR(flag->width(), 143, 0.01);
    move(0, {400, 200});
    EXPECT_EQ(flag->dragHandler()->collidingTargets().size(), 1u);
    up(0, {400, 200});
    EXPECT_EQ(flag->state(), Hint::STATE_NORMAL);
    EXPECT_EQ(seen, (std::vector<std::string>{Hint::STATE_DRAGGED, Hint::STATE_DRAGGED}))
        << "the hint's DRAG_END listener runs after the others";

    // Made undraggable by another DRAG_END listener (as the drag level does): the city still leaves
    // the dragged state and its enlargement.
    city->addEventListener(DragEvent::DRAG_END, [&](engine::Event&) { city->setDraggable(false); }, testOwner());
    down(1, centreOf(*city));
    EXPECT_NEAR(city->scaleX() / cityScale, 1.1, 1e-4);
    move(1, {650, 450});
    up(1, {650, 450});
    EXPECT_EQ(city->state(), Hint::STATE_NORMAL);
    EXPECT_NEAR(city->scaleX() / cityScale, 1, 1e-4);
    EXPECT_FALSE(city->touchable());
    EXPECT_FALSE(city->draggable());

    // Not draggable: touches do nothing; draggable again: the same handler, the hint's listener first.
    const engine::Point cityAt{city->x(), city->y()};
    down(2, centreOf(*city));
    move(2, {100, 100});
    up(2, {100, 100});
    EXPECT_EQ((engine::Point{city->x(), city->y()}), cityAt);
    flag->setDraggable(false);
    auto* handler = flag->dragHandler();
    flag->setDraggable(true);
    EXPECT_EQ(flag->dragHandler(), handler);
    // Emptied so that the list holds this second drag alone; the same two entries show that the
    // listeners kept their order while dragging was off and on again.
    seen.clear();
    down(3, centreOf(*flag));
    up(3, centreOf(*flag));
    EXPECT_EQ(seen, (std::vector<std::string>{Hint::STATE_DRAGGED, Hint::STATE_DRAGGED}));
    EXPECT_EQ(flag->state(), Hint::STATE_NORMAL);
}

TEST_F(HintTest, PauseEndsTheDragOnTheSnapPointAndIgnoresTheFingerUntilResume) {
    auto flag = hint("italy", "FL", {200, 400});
    flag->fitSize(130);
    flag->setDraggable(true);
    auto snap = std::make_shared<app::SnapPoint>("italy");
    snap->placeAt(400, 200);
    layer->addChildAt(snap, 0);
    flag->dragHandler()->addTarget(snap);
    int dropped = 0;
    snap->addEventListener(DragEvent::DROP_ON, [&](engine::Event&) { ++dropped; }, testOwner());
    down(0, centreOf(*flag));
    move(0, {400, 200});
    // Finger 0 is still down over the snap point: the pause ends the drag as a release would, with
    // one DROP_ON, and leaves the hint where it has got to.
    flag->pause();
    EXPECT_FALSE(flag->dragHandler()->isDragged());
    EXPECT_EQ(flag->state(), Hint::STATE_NORMAL);
    EXPECT_EQ(dropped, 1);
    const engine::Point at{flag->x(), flag->y()};
    // Finger 0 was down before the pause and finger 1 comes down during it. Neither moves the
    // hint, not even after resume; the new press of finger 2 is what starts a drag again.
    move(0, {600, 600});
    down(1, centreOf(*flag));
    move(1, {700, 600});
    flag->resume();
    move(0, {650, 650});
    up(0, {650, 650});
    up(1, {700, 600});
    EXPECT_EQ((engine::Point{flag->x(), flag->y()}), at);
    EXPECT_EQ(dropped, 1);
    down(2, centreOf(*flag));
    EXPECT_TRUE(flag->dragHandler()->isDragged());
    up(2, centreOf(*flag));
}

TEST_F(HintTest, MovesRunOnTheGameClockAndANewOneReplacesTheOld) {
    auto h = hint("italy", "FL", {100, 100});
    int firstArrived = 0, secondArrived = 0;
    Hint* arrived = nullptr;
    h->moveTo({300, 100}, 1, [&](Hint&) { ++firstArrived; });
    EXPECT_TRUE(h->moving());
    host->advanceTime(0.5);
    // Half of the 1 second has passed, so the hint is about halfway between x 100 and 300.
    EXPECT_NEAR(h->x(), 200, 5);
    // Frozen while the game clock is detached (the pause menu).
    app::GameContext::detachGameClock();
    // Longer than the rest of the move, which would have ended by now if the clock still ran.
    host->advanceTime(2);
    EXPECT_NEAR(h->x(), 200, 5);
    app::GameContext::attachGameClock();
    // Starts while the first move still has about half a second to go. The first is dropped
    // without calling its callback, so code that waits for an arrival hears nothing from a
    // replaced move.
    h->moveTo({200, 500}, 0.5, [&](Hint& which) {
        ++secondArrived;
        arrived = &which;
    });
    host->advanceTime(0.6);
    EXPECT_EQ((engine::Point{h->x(), h->y()}), (engine::Point{200, 500}));
    EXPECT_EQ(firstArrived, 0);
    EXPECT_EQ(secondArrived, 1);
    EXPECT_EQ(arrived, h.get());
    EXPECT_FALSE(h->moving());
}

TEST_F(HintTest, FadeInTakesSixTenthsOfASecondThenSaysSo) {
    auto h = hint("eiffel_tower", "MN");
    int complete = 0;
    h->addEventListener(Hint::FADE_IN_COMPLETE, [&](engine::Event& e) {
        EXPECT_FALSE(e.bubbles());
        ++complete;
    }, testOwner());
    h->fadeIn();
    // Transparent at once, before a frame has run, so the hint does not flash at full strength
    // first.
    EXPECT_FLOAT_EQ(h->alpha(), 0);
    host->advanceTime(0.3);
    EXPECT_NEAR(h->alpha(), 0.5, 0.05);
    EXPECT_EQ(complete, 0);
    // Makes 0.65 seconds, just past the 0.6 of the fade; the further second below shows that the
    // event is not raised again.
    host->advanceTime(0.35);
    EXPECT_FLOAT_EQ(h->alpha(), 1);
    EXPECT_EQ(complete, 1);
    host->advanceTime(1);
    EXPECT_EQ(complete, 1);
}

TEST_F(HintTest, TheLabelStandsThirtyUnitsAboveThePicture) {
    auto h = hint("eiffel_tower", "MN", {400, 500});
    h->fitSize(130);
    // A reference to the hint's own pointer, not a second owner. That is why the weak pointer can
    // expire at the end, and why the label must not be used once the hint is disposed.
    const auto& label = h->label();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->visible()) << "made hidden; showLabel shows it";
    EXPECT_EQ(label->tf()->text(), "Eiffel Tower");
    EXPECT_FLOAT_EQ(label->tf()->fontSize(), 36);
    EXPECT_TRUE(label->tf()->bold());
    EXPECT_FALSE(label->tf()->touchable()) << "only its speaker button takes touches";
    EXPECT_FLOAT_EQ(label->pivotX(), 300);
    EXPECT_FLOAT_EQ(label->pivotY(), 30);
    h->showLabel();
    layer->addChild(label);
    EXPECT_TRUE(label->visible());
    const float pictureTop = h->image()->getBounds(nullptr).top();
    EXPECT_FLOAT_EQ(label->x(), 400);
    // Twice 30 above the picture, counted to the label's pivot: with the picture's top at y 400
    // the label's y is 340.
    EXPECT_FLOAT_EQ(label->y(), pictureTop - 30 - 30);
    // Once it is in a layer the label follows the hint there, in that layer's units.
    layer->setPosition(10, 20);
    h->showLabel();
    // The layer moved by (10, 20) and took the hint along, so the numbers in its own units are
    // unchanged. The picture's top taken earlier still serves; measured again on the stage it
    // would be 20 more.
    EXPECT_FLOAT_EQ(label->x(), 400);
    EXPECT_FLOAT_EQ(label->y(), pictureTop - 30 - 30);
    // Destroyed or disposed, the hint takes its label away.
    std::weak_ptr<app::HintLabel> weak = label;
    h->removeFromParent(true);
    EXPECT_TRUE(weak.expired());
}

TEST_F(HintTest, WithoutItsTouchZoneAHintIsItsPicture) {
    auto h = hint("italy", "FL");
    h->removeBackground();
    EXPECT_EQ(h->transparentBG(), nullptr);
    EXPECT_EQ(h->getBounds(h.get()), h->image()->getBounds(h.get()));
    h->removeBackground();
}

TEST_F(HintTest, DestroyDisposesThePictureAndFreesItsTextureWhenAsked) {
    auto kept = hint("italy", "FL");
    // Without an argument the texture stays loaded, so other hints can go on showing it;
    // destroy(true) takes it out of the assets for everyone.
    kept->destroy();
    EXPECT_EQ(kept->image(), nullptr);
    EXPECT_TRUE(assets().hasTexture("italy_flag"));
    auto freed = hint("eiffel_tower", "MN");
    freed->destroy(true);
    EXPECT_EQ(freed->image(), nullptr);
    EXPECT_FALSE(assets().hasTexture("eiffel_tower"));
    auto city = hint("madrid", "CITY");
    city->destroy(true);
    EXPECT_EQ(city->tf(), nullptr);
    EXPECT_TRUE(assets().hasTexture("italy_flag"));
}

TEST_F(HintTest, APictureThatDidNotLoadShowsTheNameAndIsLoggedOnceWithItsFile) {
    // Marks the end of the log so far, so that lines from earlier hints are not counted.
    const std::size_t before = engine::Log::lines().size();
    auto h = hint("japan", "FL");
    EXPECT_TRUE(h->pictureMissing());
    EXPECT_TRUE(h->showsText());
    EXPECT_EQ(h->image(), nullptr);
    ASSERT_NE(h->tf(), nullptr);
    EXPECT_EQ(h->tf()->text(), "Japan");
    EXPECT_NE(h->transparentBG(), nullptr);
    int lines = 0;
    for (std::size_t i = before; i < engine::Log::lines().size(); ++i)
        if (engine::Log::lines()[i].find("textures/1x/game/flags/japan_flag.png") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_GE(engine::Log::find("Hint japan: picture textures/1x/game/flags/japan_flag.png is not loaded",
                                before),
              0);
    // It behaves as a text: no resizing, no label, nothing to free; and it still drags.
    const float scale = h->scaleX();
    h->fitSize(75);
    h->setState(Hint::STATE_DROPPED);
    EXPECT_FLOAT_EQ(h->scaleX(), scale);
    h->showLabel();
    EXPECT_FALSE(h->hasLabel());
    h->setDraggable(true);
    const engine::Point from = centreOf(*h);
    down(0, from);
    move(0, from + engine::Point{50, 0});
    up(0, from + engine::Point{50, 0});
    // The default x of 300 plus the 50 the finger moved: the hint keeps its distance to the finger
    // instead of jumping under it.
    EXPECT_FLOAT_EQ(h->x(), 350);
    h->destroy(true);
    EXPECT_EQ(lines, 1);
}

}  // namespace
