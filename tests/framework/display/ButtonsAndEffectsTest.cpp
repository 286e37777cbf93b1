/*
 * Runs the button's fade and the full-screen flash on a headless host and checks where they are
 * partway and after the end. The fade follows a separate game clock that is nested in the stage
 * clock, so detaching that clock pauses it; the flash keeps running on the stage clock.
 * GameClock's source and the FX instance outlive a single test, so the fixture clears both when a
 * test ends.
 */
#include "framework/display/FX.h"
#include "framework/display/GameClock.h"
#include "framework/display/KelvoButton.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

namespace {

class WidgetStage : public ::testing::Test {
protected:
    engine::Host host{engine::HostOptions{
        .screenWidth = 1024, .screenHeight = 768, .headless = true, .nullRenderer = true}};
    std::shared_ptr<engine::Sprite> root = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::AnimationClock> gameClock = std::make_shared<engine::AnimationClock>();

    void SetUp() override {
        host.setStageSize(1024, 768);
        host.setRoot(root);
        // The game clock gets its time from the stage clock, so removing it from there freezes
        // whatever runs on it.
        host.stage().clock().add(gameClock);
        framework::GameClock::setSource([this] { return gameClock; });
    }
    void TearDown() override {
        // The source captures this fixture and must be gone before the fixture is. Dropping the FX
        // instance lets the next test start with one that has no stage.
        framework::GameClock::setSource(nullptr);
        framework::FX::destroyInstance();
    }
};

TEST_F(WidgetStage, CenterPivotHalvesTheSizeToIntegers) {
    framework::KelvoButton button(engine::Texture::fromColor(121, 64, 0xff0000));
    button.centerPivot();
    // Half of 121 is 60.5, cut to 60, which keeps the pivot on a whole unit.
    EXPECT_EQ(button.pivotX(), 60);
    EXPECT_EQ(button.pivotY(), 32);
}

TEST_F(WidgetStage, FadeOutOnTheGameClockThenRemovedAndDisposed) {
    auto button = std::make_shared<framework::KelvoButton>(engine::Texture::fromColor(100, 50, 0xff0000));
    root->addChild(button);
    button->fadeOut();
    button->fadeOut();  // a second call starts nothing more

    // The game clock detached (a pause): nothing moves.
    host.stage().clock().remove(gameClock.get());
    host.advanceTime(1);
    EXPECT_EQ(button->alpha(), 1);
    host.stage().clock().add(gameClock);

    // Half the alpha is gone after 0.25 s; the further 0.3 s below passes the end of the fade. The
    // tolerance allows for time advancing in frames.
    host.advanceTime(0.25);
    EXPECT_NEAR(button->alpha(), 0.5, 0.05);
    EXPECT_EQ(button->parent(), root.get());
    host.advanceTime(0.3);
    EXPECT_EQ(button->parent(), nullptr);
    EXPECT_TRUE(button->isDisposed());
}

TEST_F(WidgetStage, ButtonDisposedWhileFadingIsDroppedSilently) {
    auto button = std::make_shared<framework::KelvoButton>(engine::Texture::fromColor(100, 50, 0xff0000));
    root->addChild(button);
    button->fadeOut();
    root->removeChild(button.get(), true);
    // With the local pointer reset, the weak one expires only if the unfinished fade does not keep
    // the button alive.
    std::weak_ptr<framework::KelvoButton> weak = button;
    button.reset();
    host.advanceTime(1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(WidgetStage, FlashCoversTheViewportAboveEverythingAndGoes) {
    // This line proves that the constructor throws. The try block below checks the message alone
    // and would pass silently if nothing were thrown.
    EXPECT_THROW(framework::FX fx, std::logic_error);
    try {
        framework::FX fx;
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiation failed: Use FX.instance instead of new");
    }

    auto& fx = framework::FX::instance();
    EXPECT_EQ(fx.flashFX(0.5, {0, 0, 1024, 768}), nullptr) << "no stage yet: nothing to draw on";
    fx.setStage(host.stage().sharedAs<engine::Stage>());
    // The game clock is detached: the flash runs on the stage clock anyway.
    host.stage().clock().remove(gameClock.get());
    auto flash = fx.flashFX(0.5, {0, 0, 1024, 768});
    ASSERT_NE(flash, nullptr);
    // The last child is drawn on top, so the flash covers everything else on the stage.
    EXPECT_EQ(host.stage().getChildIndex(flash.get()), host.stage().numChildren() - 1);
    EXPECT_FLOAT_EQ(flash->alpha(), 0.75f);
    EXPECT_FALSE(flash->touchable());
    EXPECT_EQ(flash->color(), 0xFFFFFFu);
    EXPECT_FLOAT_EQ(flash->width(), 1024);
    EXPECT_FLOAT_EQ(flash->x(), 0);
    host.advanceTime(0.25);
    // From 0.75, half of the 0.5 s leaves 0.375.
    EXPECT_NEAR(flash->alpha(), 0.375, 0.03);
    host.advanceTime(0.3);
    EXPECT_EQ(flash->parent(), nullptr);
}

}  // namespace
