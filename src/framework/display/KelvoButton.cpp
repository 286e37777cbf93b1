/*
 * Adds whole-unit pivot centring and a one-shot fade to the engine button; the fade runs on the
 * clock fadeClock() returns, so a subclass can redirect it.
 */
#include "framework/display/KelvoButton.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"

#include "engine/animation/AnimationClock.h"
#include "engine/render/Texture.h"

namespace framework {

KelvoButton::KelvoButton(std::shared_ptr<engine::Texture> upState, std::string text,
                         std::shared_ptr<engine::Texture> downState)
    : engine::Button(std::move(upState), std::move(text), std::move(downState)) {}

KelvoButton::~KelvoButton() = default;

void KelvoButton::centerPivot() {
    // Halves the current size, so it has to be called again after a size change; a width of 101
    // gives 50.
    setPivotX(static_cast<float>(half(width())));
    setPivotY(static_cast<float>(half(height())));
}

void KelvoButton::fadeOut() {
    if (_fadingOut || isDisposed()) return;
    // Never reset, so a second call cannot start another tween.
    _fadingOut = true;
    engine::TweenOptions options;
    options.alpha = 0.0f;
    // The tween holds the button weakly: a button disposed meanwhile is simply dropped.
    options.onComplete = [this] { removeFromParent(true); };
    fadeClock().tween(*this, FADE_OUT_DURATION, options);
}

engine::AnimationClock& KelvoButton::fadeClock() {
    return GameClock::get();
}

}  // namespace framework
