/*
 * Puts a temporary quad on top of the weakly held stage's children and hands its fading and
 * removal to the stage clock, so setStage has to come before a flash can show.
 */
#include "framework/display/FX.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"

namespace framework {

FX::FX() : SingleInstance<FX>("Instantiation failed: Use FX.instance instead of new") {}

std::shared_ptr<engine::Quad> FX::flashFX(double time, const engine::Rectangle& viewport) {
    auto stage = _stage.lock();
    if (!stage) return nullptr;
    auto flash = std::make_shared<engine::Quad>(viewport.width, viewport.height, FLASH_COLOR);
    flash->setName("flashFX");
    flash->setAlpha(FLASH_ALPHA);
    flash->setTouchable(false);
    stage->addChild(flash);
    engine::TweenOptions options;
    options.alpha = 0.0f;
    // The callback holds the quad weakly, so a waiting tween does not keep alive a flash already
    // dropped elsewhere.
    options.onComplete = [weak = std::weak_ptr<engine::Quad>(flash)] {
        if (auto f = weak.lock()) f->removeFromParent(true);
    };
    stage->clock().tween(*flash, time, options);
    return flash;
}

}  // namespace framework
