/*
 * Covers the display tree and the textures drawn in it: adding and removing nodes, disposal,
 * coordinate conversion, hit tests, clipping, texture regions and the frame broadcast. Nodes are
 * held by shared pointers, and a parent keeps its children alive; several tests drop their own
 * reference and watch a weak pointer to learn when a node is really freed. Positions are worked
 * out by hand, mostly against a stage whose coordinates serve as the global space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/display/EnterFrameEvent.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/SubTexture.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {
// A round button: only the disc answers touches, as the world-map level buttons do.
class Disc : public Quad {
public:
    explicit Disc(float d) : Quad(d, d) {}
    // The point is in the disc's own space, where the centre is (r, r), and the rim counts as
    // inside. Returning nullptr lets the search go on to whatever lies behind the corners.
    DisplayObject* hitTest(Point p) override {
        if (!hitTestable()) return nullptr;
        float r = quadWidth() / 2;
        return Point::distance(p, {r, r}) <= r ? this : nullptr;
    }
};
}  // namespace

TEST(DisplayTree, AddAndRemoveEventsReachDescendantsOnStage) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto box = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Quad>(1, 1);
    box->addChild(leaf);
    std::vector<std::string> log;
    leaf->addEventListener(
        Event::ADDED_TO_STAGE, [&](Event&) { log.push_back("leaf+stage"); }, leaf->lifetime());
    leaf->addEventListener(
        Event::REMOVED_FROM_STAGE, [&](Event&) { log.push_back("leaf-stage"); }, leaf->lifetime());
    box->addEventListener(
        Event::ADDED,
        [&](Event& e) {
            // Only the event for the box itself is logged, not one whose target is another object.
            if (e.target() == box.get()) log.push_back("box+");
        },
        box->lifetime());
    // The box hears that it was added before the leaf hears that it is on the stage.
    stage->addChild(box);
    EXPECT_EQ(log, (std::vector<std::string>{"box+", "leaf+stage"}));
    EXPECT_EQ(leaf->stage(), stage.get());
    log.clear();
    // Removed without dispose, the box keeps its leaf and stays usable. The leaf loses its stage
    // although its own parent has not changed.
    stage->removeChild(box.get());
    EXPECT_EQ(log, (std::vector<std::string>{"leaf-stage"}));
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_EQ(leaf->stage(), nullptr);
    EXPECT_FALSE(box->isDisposed());
}

TEST(DisplayTree, ReparentingRemovalWithDisposeAndSelfContainment) {
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    auto c = std::make_shared<Quad>(1, 1);
    a->addChild(c);
    // Adding a child that already has a parent moves it, so it never sits in two lists.
    b->addChild(c);
    EXPECT_EQ(a->numChildren(), 0);
    EXPECT_EQ(c->parent(), b.get());
    EXPECT_THROW(c->parent()->addChild(b), std::invalid_argument);  // b would contain itself
    b->addChild(a);
    // a is now a child of b, so taking b in would close a loop in the tree.
    EXPECT_THROW(a->addChild(b), std::invalid_argument);
    std::weak_ptr<Quad> weak = c;
    // Without this reference b is the only owner of c, and removal with dispose frees it. a is
    // still held by the test, so it can only be seen to be disposed.
    c.reset();
    b->removeChildren(true);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(a->isDisposed());
}

TEST(DisplayTree, DisposeIsIdempotentAndReachesChildrenAndListeners) {
    auto parent = std::make_shared<Sprite>();
    auto child = std::make_shared<Quad>(1, 1);
    parent->addChild(child);
    int calls = 0;
    child->addEventListener(
        "x", [&](Event&) { ++calls; }, child->lifetime());
    parent->dispose();
    // A second dispose must do no harm, as a node may be disposed both directly and through its
    // parent.
    parent->dispose();
    EXPECT_TRUE(child->isDisposed());
    child->dispatchEventWith("x");
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(child->lifetime().alive());
}

TEST(DisplayTree, TransformsBoundsAndCoordinateConversion) {
    auto stage = std::make_shared<Stage>(1000, 1000);
    auto box = std::make_shared<Sprite>();
    box->setPosition(100, 50);
    box->setScale(2);
    auto q = std::make_shared<Quad>(10, 20);
    // (5, 10) is the centre of the 10 by 20 quad, so the quad turns in place.
    q->setPivotX(5);
    q->setPivotY(10);
    q->setRotation(std::numbers::pi_v<float> / 2);
    q->setPosition(10, 10);
    box->addChild(q);
    stage->addChild(box);

    // In its own space the quad's position, pivot and rotation do not count.
    Rectangle local = q->getBounds(q.get());
    EXPECT_EQ(local, (Rectangle{0, 0, 10, 20}));
    // The turn swaps the sides to 20 by 10. Centred on (10, 10), the quad spans x 0 to 20 and y 5
    // to 15.
    Rectangle inBox = q->getBounds(box.get());  // rotated a quarter turn about its centre
    EXPECT_NEAR(inBox.x, 0, 1e-4);
    EXPECT_NEAR(inBox.y, 5, 1e-4);
    EXPECT_NEAR(inBox.width, 20, 1e-4);
    EXPECT_NEAR(inBox.height, 10, 1e-4);
    // A null target means global space. The box doubles the size and adds (100, 50), so x is 100 +
    // 2 * 0 and the width is 2 * 20.
    Rectangle global = q->getBounds(nullptr);
    EXPECT_NEAR(global.x, 100, 1e-3);
    EXPECT_NEAR(global.width, 40, 1e-3);
    EXPECT_NEAR(box->width(), 40, 1e-3);

    // The position (10, 10) in the box becomes (100 + 2 * 10, 50 + 2 * 10) = (120, 70).
    Point g = q->localToGlobal({5, 10});  // the pivot lands on the position
    EXPECT_NEAR(g.x, 120, 1e-3);
    EXPECT_NEAR(g.y, 70, 1e-3);
    Point back = q->globalToLocal(g);
    EXPECT_NEAR(back.x, 5, 1e-3);
    EXPECT_NEAR(back.y, 10, 1e-3);

    // Bounds of a sibling subtree in another's space go through the common root.
    auto other = std::make_shared<Sprite>();
    other->setPosition(-100, 0);
    stage->addChild(other);
    // The left edge is at 100 globally and the other sprite's origin at -100, a distance of 200.
    EXPECT_NEAR(q->getBounds(other.get()).x, 200, 1e-3);

    // Setting a width changes the scale: the content is 20 wide unscaled, so 80 needs a scale of
    // 4.
    box->setWidth(80);
    EXPECT_NEAR(box->scaleX(), 4, 1e-4);
}

TEST(DisplayTree, HitTestsHonourVisibilityTouchabilityOrderAndOverriddenShapes) {
    auto stage = std::make_shared<Stage>(200, 200);
    auto disc = std::make_shared<Disc>(100);
    auto top = std::make_shared<Quad>(50, 50);
    top->setPosition(150, 150);
    stage->addChild(disc);
    stage->addChild(top);

    struct Case {
        Point p;
        DisplayObject* expected;
    };
    // (5, 5) lies in the disc's bounding square but about 64 from its centre, beyond the radius of
    // 50, so the stage answers. (300, 10) is outside the stage and nothing does.
    for (const Case& c : {Case{{50, 50}, disc.get()}, Case{{5, 5}, stage.get()}, Case{{160, 160}, top.get()},
                          Case{{300, 10}, nullptr}}) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(stage->hitTest(c.p), c.expected);
    }
    // The child added last is on top and is asked first. Untouchable or invisible, it lets the
    // touch through to the disc.
    auto cover = std::make_shared<Quad>(200, 200);
    stage->addChild(cover);
    EXPECT_EQ(stage->hitTest({50, 50}), cover.get());
    cover->setTouchable(false);
    EXPECT_EQ(stage->hitTest({50, 50}), disc.get());
    cover->setTouchable(true);
    cover->setVisible(false);
    EXPECT_EQ(stage->hitTest({50, 50}), disc.get());
    auto holder = std::make_shared<Sprite>();
    stage->addChild(holder);
    // This also takes the cover off the stage, so from here on only the holder leads to it.
    holder->addChild(cover);
    cover->setVisible(true);
    holder->setTouchable(false);  // an untouchable parent hides its subtree from touches
    EXPECT_EQ(stage->hitTest({50, 50}), disc.get());
}

TEST(DisplayTree, AClipRectCutsHitTestsAndBoundsAndNestedClipsIntersect) {
    auto stage = std::make_shared<Stage>(200, 200);
    auto panel = std::make_shared<Sprite>();
    panel->setPosition(10, 10);
    panel->setClipRect(Rectangle{0, 0, 50, 50});
    auto content = std::make_shared<Quad>(100, 30);  // reaches past the clip on the right
    content->setPosition(20, 10);
    panel->addChild(content);
    stage->addChild(panel);
    struct Case {
        Point at;
        DisplayObject* hit;
    };
    // On the stage the clip spans 10 to 60 in both directions and the content x 30 to 130. At x =
    // 59 the content is hit; at 61 it is still there but clipped, and the touch falls to the
    // stage.
    for (const Case& c : {Case{{40, 30}, content.get()}, Case{{59, 30}, content.get()},
                          Case{{61, 30}, stage.get()}, Case{{100, 30}, stage.get()}}) {
        SCOPED_TRACE(std::to_string(c.at.x));
        EXPECT_EQ(stage->hitTest(c.at), c.hit);
    }
    // Of the content's 100 only x 30 to 60 is left. Its height of 30, from y 20 to 50, fits within
    // the clip.
    EXPECT_EQ(panel->getBounds(nullptr), (Rectangle{30, 20, 30, 30}));  // the content cut at the clip
    EXPECT_EQ(panel->getBounds(panel.get()), (Rectangle{20, 10, 30, 30}));
    EXPECT_EQ(panel->width(), 30);

    // A clip inside a clip: only where both are.
    auto inner = std::make_shared<Sprite>();
    inner->setPosition(40, 0);
    inner->setClipRect(Rectangle{0, 0, 100, 20});
    auto deep = std::make_shared<Quad>(100, 100);
    inner->addChild(deep);
    panel->addChild(inner);
    // The inner clip starts at x 50 on the stage and covers y 10 to 30. (55, 15) is within both
    // clips, while (55, 35) is below the inner one.
    EXPECT_EQ(stage->hitTest({55, 15}), deep.get());
    EXPECT_EQ(stage->hitTest({55, 35}), content.get());  // below the inner clip: the content under it
    EXPECT_EQ(stage->hitTest({65, 15}), stage.get());    // right of the panel's
    // An empty optional takes the clip off. The inner clip still holds and ends at 50 + 100 = 150,
    // further right than the content at 130.
    panel->setClipRect(std::nullopt);
    EXPECT_EQ(stage->hitTest({100, 40}), content.get());
    EXPECT_EQ(panel->getBounds(nullptr).right(), 150);
    EXPECT_EQ(stage->hitTest({65, 15}), deep.get());
}

TEST(Texture, ScaleGivesLogicalSizeAndSubTexturesMapOntoTheRoot) {
    std::vector<std::uint8_t> pixels(200 * 100 * 4, 255);
    // The logical size is the pixel size divided by the scale: 200 / 0.5 = 400. Sub-texture
    // rectangles are in these logical units.
    auto atlas = Texture::fromPixels(pixels.data(), 200, 100, {.scale = 0.5f});
    EXPECT_EQ(atlas->width(), 400);
    EXPECT_EQ(atlas->height(), 200);
    EXPECT_EQ(atlas->nativeWidth(), 200);
    auto region = std::make_shared<SubTexture>(atlas, Rectangle{200, 0, 200, 100});
    // Nested regions add up: the inner one starts at (200 + 100, 0 + 50) = (300, 50) in the 400 by
    // 200 atlas, giving u = 0.75 and v = 0.25. Its far corner (400, 100) gives 1 and 0.5.
    auto inner = std::make_shared<SubTexture>(region, Rectangle{100, 50, 100, 50});
    float u = 0, v = 0;
    inner->toRootUV(u, v);
    EXPECT_FLOAT_EQ(u, 0.75f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    u = 1, v = 1;
    inner->toRootUV(u, v);
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(inner->root(), atlas.get());
    EXPECT_EQ(inner->scale(), 0.5f);

    // The third argument is the frame before trimming. The image takes its 60 by 50 size and not
    // the 40 by 40 stored in the atlas.
    auto trimmed = std::make_shared<SubTexture>(atlas, Rectangle{0, 0, 40, 40}, Rectangle{-10, -5, 60, 50});
    Image img(trimmed);
    EXPECT_EQ(img.width(), 60);
    EXPECT_EQ(img.height(), 50);
    EXPECT_THROW(Texture::fromFile("/nonexistent/picture.png"), std::runtime_error);
    // The message has to name the path, or a missing picture would be hard to find.
    try {
        Texture::fromFile("/nonexistent/picture.png");
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/picture.png"), std::string::npos);
    }
}

TEST(Stage, EnterFrameReachesListenersOnStageOnlyAndSurvivesRemovalDuringTheBroadcast) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Quad>(1, 1);
    auto offStage = std::make_shared<Quad>(1, 1);
    stage->addChild(a);
    a->addChild(b);
    std::vector<std::string> seen;
    double passed = 0;
    std::weak_ptr<Quad> weakB = b;
    a->addEventListener(
        Event::ENTER_FRAME,
        [&](Event& e) {
            seen.push_back("a");
            passed = static_cast<EnterFrameEvent&>(e).passedTime();
            a->removeChild(weakB.lock().get(), true);  // b was collected for this frame: it must be skipped
            a->addChild(std::make_shared<Quad>(1, 1));
        },
        a->lifetime());
    b->addEventListener(
        Event::ENTER_FRAME, [&](Event&) { seen.push_back("b"); }, b->lifetime());
    offStage->addEventListener(
        Event::ENTER_FRAME, [&](Event&) { seen.push_back("off"); }, offStage->lifetime());
    // The tree must be the only owner, so that the removal inside the broadcast can free b by the
    // time the broadcast ends.
    b.reset();
    stage->advanceTime(0.25);
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
    EXPECT_EQ(passed, 0.25);
    EXPECT_TRUE(weakB.expired());
}
