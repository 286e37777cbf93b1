// Ticks and crosses popping where answers are judged, in the real game on the game screen's
// pictures: their size on a zoomed map, their vanishing, hiding them around a pause.
#include "FeedbackFixture.h"

#include "app/display/GlobalAnimationManager.h"
#include "app/game/display/Map.h"

#include "framework/display/Half.h"

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"
#include "app/game/GameContext.h"

using app::Game;
using app::GlobalAnimationManager;

namespace {

// Drives the shared manager through displayTick() and displayCross(), then steps the host's time
// to look at an image before, during and after its pop.
class GlobalAnimationManagerTest : public FeedbackFixture {
protected:
    GlobalAnimationManager& manager() { return GlobalAnimationManager::instance(); }

    /// A layer standing for a zoomed map, on the screen.
    std::shared_ptr<engine::Sprite> layer(float scaleX, float scaleY, float x = 0, float y = 0) {
        // With this scale and offset, a stage point p lies at (p - offset) / scale inside the
        // layer, which is what the position checks below rely on.
        auto s = std::make_shared<engine::Sprite>();
        s->setScaleX(scaleX);
        s->setScaleY(scaleY);
        s->setPosition(x, y);
        screenRoot().addChild(s);
        return s;
    }
};

TEST_F(GlobalAnimationManagerTest, ItIsASingleInstance) {
    // FAIL() leaves the test, so the message is compared only when the constructor threw. An
    // exception of another type passes the catch by and fails the test too. No boot is needed for
    // this.
    try {
        GlobalAnimationManager direct;
        FAIL() << "constructed directly";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiation failed: Use GlobalAnimationManager.instance instead of new.");
    }
    EXPECT_EQ(&GlobalAnimationManager::instance(), &GlobalAnimationManager::instance());
}

TEST_F(GlobalAnimationManagerTest, ATickShowsAtItsNaturalSizeHoweverFarItsParentIsZoomed) {
    bootOnGameAssets();
    // One listener serves all the cases, so its count keeps growing; each case compares with the
    // `before` it took itself.
    auto popped = listen(manager(), GlobalAnimationManager::TICK_ANIMATION_COMPLETE);
    const struct {
        const char* name;
        bool parent;
        float scaleX, scaleY;
        bool cross;
    } cases[] = {
        {"a map zoomed to twice its base scale", true, 2, 2, false},
        {"a map at its base scale", true, 1, 1, true},
        {"a map zoomed out", true, 0.25f, 0.25f, false},
        {"a stretched layer", true, 4, 0.5f, true},
        {"no parent: the stage", false, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = layer(c.scaleX, c.scaleY, 100, 50);
        // Made anew for each case because displayTick() and displayCross() rewrite the caller's
        // point.
        engine::Point at{400, 300};
        auto image = c.cross ? manager().displayCross(at, c.parent ? map.get() : nullptr)
                             : manager().displayTick(at, c.parent ? map.get() : nullptr);
        ASSERT_TRUE(image);
        const char* texture =
            c.cross ? GlobalAnimationManager::CROSS_TEXTURE : GlobalAnimationManager::TICK_TEXTURE;
        EXPECT_EQ(image->texture(), app::GameContext::assets()->getTexture(texture));
        // Created at scale 0, centred on its place.
        EXPECT_FLOAT_EQ(image->scaleX(), 0);
        EXPECT_FLOAT_EQ(image->pivotX(), static_cast<float>(framework::half(image->texture()->width())));
        EXPECT_FLOAT_EQ(image->pivotY(), static_cast<float>(framework::half(image->texture()->height())));
        // At scale 2 with the layer at (100, 50), the stage point (400, 300) becomes (150, 125).
        // The stretched layer divides each axis by its own scale and gives (75, 500).
        if (c.parent) {
            EXPECT_EQ(image->parent(), map.get());
            // The caller's point now holds the parent's coordinates.
            EXPECT_FLOAT_EQ(at.x, (400 - 100) / c.scaleX);
            EXPECT_FLOAT_EQ(at.y, (300 - 50) / c.scaleY);
        } else {
            // Without a parent the image goes on the stage, whose coordinates the point already
            // has, so it stays unchanged.
            EXPECT_EQ(image->parent(), static_cast<engine::DisplayObjectContainer*>(&host->stage()));
            EXPECT_EQ(at, (engine::Point{400, 300}));
        }
        EXPECT_FLOAT_EQ(image->x(), at.x);
        EXPECT_FLOAT_EQ(image->y(), at.y);
        ASSERT_EQ(manager().ticks().size(), 1u);
        EXPECT_EQ(manager().ticks().front(), image);

        const int before = popped->count;
        // Stops 0.05 s short of the duration, then steps to 0.05 s past it, which pins the
        // completion to that window of 0.1 s.
        host->advanceTime(GlobalAnimationManager::TICK_ANIMATION_DURATION - 0.05);
        EXPECT_EQ(popped->count, before);
        host->advanceTime(0.1);
        ASSERT_EQ(popped->count, before + 1);
        // A finished pop carries its image as the payload. A finished vanishing raises the same
        // event with none, which is how a listener can tell them apart.
        EXPECT_EQ(std::any_cast<std::shared_ptr<engine::Image>>(popped->data.back()), image);
        // The final scale is the inverse of the parent's, axis by axis, so the zoom cancels out:
        // the stretched layer (4, 0.5) gives the image (0.25, 2).
        EXPECT_FLOAT_EQ(image->scaleX(), 1 / c.scaleX);
        EXPECT_FLOAT_EQ(image->scaleY(), 1 / c.scaleY);
        // On the stage it has the picture's own size, centred where it was asked for.
        const engine::Rectangle b = image->getBounds(nullptr);
        EXPECT_NEAR(b.width, image->texture()->width(), 0.01);
        EXPECT_NEAR(b.height, image->texture()->height(), 0.01);
        EXPECT_NEAR(b.x + b.width / 2, 400, 1);
        EXPECT_NEAR(b.y + b.height / 2, 300, 1);

        // Removal takes effect within the call, without a vanishing animation. The local pointer
        // keeps the image readable for the checks, and the emptied list lets the next case expect
        // exactly one tick.
        manager().removeTick(image.get());
        EXPECT_TRUE(image->isDisposed());
        EXPECT_EQ(image->parent(), nullptr);
        EXPECT_TRUE(manager().ticks().empty());
        map->removeFromParent(true);
    }
}

TEST_F(GlobalAnimationManagerTest, ATickOnTheRealMapZoomedTwiceIsHalfTheMapsScale) {
    bootOnGameAssets();
    auto map = std::make_shared<app::Map>();
    screenRoot().addChild(map);
    host->advanceFrame();
    // Read after a frame has run and used as the reference, so the checks hold for whatever base
    // scale the map has.
    const float base = map->scaleX();
    ASSERT_GT(base, 0);
    map->setScale(base * 2);
    engine::Point at{stageWidth() / 2, stageHeight() / 2};
    auto tick = manager().displayTick(at, map.get());
    host->advanceTime(0.5);
    // The tick's scale is 1 / (2 * base). With a base of 0.8 the map is at 1.6 and the tick at
    // 0.625: 0.625 * 1.6 = 1 and 0.625 * 0.8 = 0.5.
    EXPECT_FLOAT_EQ(tick->scaleX() * map->scaleX(), 1);
    EXPECT_FLOAT_EQ(tick->scaleX() * base, 0.5f) << "half the base view's scale relative to the map";
    EXPECT_NEAR(tick->getBounds(nullptr).width, tick->texture()->width(), 0.01);
}

TEST_F(GlobalAnimationManagerTest, FadeOutTicksMakesEveryTickVanishAndEmptiesTheList) {
    bootOnGameAssets();
    auto map = layer(1.5f, 1.5f);
    std::vector<std::shared_ptr<engine::Image>> shown;
    for (int i = 0; i < 3; ++i) {
        engine::Point at{200.0f + 150.0f * static_cast<float>(i), 300};
        shown.push_back(i == 1 ? manager().displayCross(at, map.get())
                               : manager().displayTick(at, map.get()));
    }
    // Lets the three pops finish before listening starts, so that the count below holds vanishings
    // only.
    host->advanceTime(0.5);
    auto heard = listen(manager(), GlobalAnimationManager::TICK_ANIMATION_COMPLETE);
    manager().fadeOutTicks();
    for (auto& image : shown) EXPECT_TRUE(manager().isVanishing(image.get()));
    // A second request while they vanish changes nothing.
    manager().fadeOutTicks();
    // If a repeated request started a second animation, its completion would push the count above
    // 3.
    manager().fadeOutTick(shown[0]);
    host->advanceTime(GlobalAnimationManager::TICK_ANIMATION_DURATION - 0.05);
    EXPECT_EQ(heard->count, 0);
    // A vanishing tick stays in the list until its animation ends, so the list still holds all
    // three here.
    EXPECT_EQ(manager().ticks().size(), 3u);
    host->advanceTime(0.1);
    EXPECT_EQ(heard->count, 3);
    for (const auto& d : heard->data) EXPECT_FALSE(d.has_value()) << "no payload once vanished";
    EXPECT_TRUE(manager().ticks().empty());
    for (auto& image : shown) {
        EXPECT_TRUE(image->isDisposed());
        EXPECT_EQ(image->parent(), nullptr);
    }
    EXPECT_EQ(map->numChildren(), 0);
    // Another second would bring out a late or doubled completion.
    host->advanceTime(1);
    EXPECT_EQ(heard->count, 3);
}

TEST_F(GlobalAnimationManagerTest, VanishingWhilePoppingOrRemovingAtOnceRaisesNoPopCompletion) {
    bootOnGameAssets();
    auto map = layer(2, 2);
    // Listening starts before the images are made, so a pop that did complete would be counted.
    auto heard = listen(manager(), GlobalAnimationManager::TICK_ANIMATION_COMPLETE);
    engine::Point a{300, 300}, b{500, 300};
    auto popping = manager().displayTick(a, map.get());
    auto removed = manager().displayCross(b, map.get());
    // Short enough that both images are still popping when one is told to vanish and the other is
    // removed.
    host->advanceTime(0.1);
    manager().fadeOutTick(popping);
    manager().removeTick(removed.get());
    EXPECT_TRUE(removed->isDisposed());
    ASSERT_EQ(manager().ticks().size(), 1u);
    host->advanceTime(1);
    // Only the vanishing is heard: the stopped pop and the removed cross raise nothing.
    EXPECT_EQ(heard->count, 1);
    EXPECT_FALSE(heard->data.front().has_value());
    EXPECT_TRUE(manager().ticks().empty());
    // Images that are not shown ticks are left alone.
    auto stranger = std::make_shared<engine::Image>(app::GameContext::assets()->getTexture("correct"));
    map->addChild(stranger);
    manager().fadeOutTick(stranger);
    // A null image is accepted and ignored.
    manager().fadeOutTick(nullptr);
    host->advanceTime(1);
    EXPECT_EQ(stranger->parent(), map.get());
    EXPECT_FLOAT_EQ(stranger->scaleX(), 1);
}

TEST_F(GlobalAnimationManagerTest, TicksWhoseMapIsDisposedLeaveTheList) {
    bootOnGameAssets();
    auto map = layer(1, 1);
    engine::Point a{300, 300}, b{400, 300};
    // Held weakly because a shared pointer here would itself keep the image alive and defeat the
    // expired() check.
    std::weak_ptr<engine::Image> tick = manager().displayTick(a, map.get());
    // Without a parent this cross belongs to the stage, so disposing the map does not touch it.
    manager().displayCross(b);
    host->advanceTime(0.1);
    // The tick is in the middle of its pop here, so the running animation must not own the image
    // either.
    map->removeFromParent(true);
    map.reset();
    EXPECT_TRUE(tick.expired()) << "the list keeps no tick alive";
    ASSERT_EQ(manager().ticks().size(), 1u) << "the cross on the stage stays";
    // Passes the moment at which the disposed tick's pop would have ended, so nothing may still
    // act on it.
    host->advanceTime(1);
    manager().removeAllTicks();
    EXPECT_TRUE(manager().ticks().empty());
}

TEST_F(GlobalAnimationManagerTest, HideAllAndShowAllAroundAPauseLeaveTicksAndCrossesWhereTheyWere) {
    bootOnGameAssets();
    // The offset is negative, as for a map dragged up and left: the first point (250, 200) becomes
    // (275, 200) in the layer.
    auto map = layer(2, 2, -300, -200);
    struct Shown {
        std::shared_ptr<engine::Image> image;
        float x, y;
    };
    std::vector<Shown> shown;
    for (int i = 0; i < 4; ++i) {
        engine::Point at{250.0f + 120.0f * static_cast<float>(i), 200.0f + 60.0f * static_cast<float>(i)};
        auto image = i % 2 ? manager().displayCross(at, map.get()) : manager().displayTick(at, map.get());
        // x and y are kept in the layer's coordinates, the same ones compared after the pause.
        shown.push_back({image, image->x(), image->y()});
        if (i == 1) host->advanceTime(0.5);  // two popped, two still popping
    }
    host->advanceTime(0.1);
    // The final scale under a layer of scale 2 is 0.5. The image must be clearly away from it, on
    // either side, or the check that the pause freezes it would prove nothing.
    const float popping = shown[3].image->scaleX();
    ASSERT_GT(std::abs(popping - 0.5f), 0.01f) << "still on its way";

    // The game screen's pause: hide the ticks, then the pause menu detaches the game clock.
    manager().hideAll();
    app::GameContext::detachGameClock();
    for (auto& s : shown) EXPECT_FALSE(s.image->visible());
    // Far longer than a pop lasts, yet the scale must not move: the animation follows the detached
    // game clock, not the host's time.
    host->advanceTime(2);
    EXPECT_FLOAT_EQ(shown[3].image->scaleX(), popping);
    app::GameContext::attachGameClock();
    manager().showAll();
    for (auto& s : shown) {
        EXPECT_TRUE(s.image->visible());
        EXPECT_EQ(s.image->parent(), map.get());
        EXPECT_FLOAT_EQ(s.image->x(), s.x);
        EXPECT_FLOAT_EQ(s.image->y(), s.y);
    }
    EXPECT_EQ(manager().ticks().size(), 4u);
    // The interrupted pops finish from where they stopped, and the two that had finished earlier
    // keep their 0.5.
    host->advanceTime(0.5);
    for (auto& s : shown) EXPECT_FLOAT_EQ(s.image->scaleX(), 0.5f);
}

}  // namespace
