/*
 * Sets the badge up invisible and oversized, then shrinks it into view on the game clock when
 * comeIn is called, after which stamped() turns true.
 */
#include "app/game/levels/drag_level/DragPerfectStamp.h"

#include "framework/display/GameClock.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"

namespace app {

DragPerfectStamp::DragPerfectStamp() : Combo(framework::T::instance().trans(TEXT_KEY)) {
    setName(NAME);
    setRotation(ROTATION);
    setScale(START_SCALE);
    setAlpha(0);
}

DragPerfectStamp::~DragPerfectStamp() = default;

void DragPerfectStamp::comeIn(engine::Transition transition) {
    auto& clock = framework::GameClock::get();
    // A tween left from an earlier call would compete with the new one for scale and alpha.
    clock.removeTweens(this);
    setScale(START_SCALE);
    setAlpha(0);
    engine::TweenOptions options;
    options.transition = transition;
    options.scale = END_SCALE;
    options.alpha = 1.0f;
    options.onComplete = [this] { _stamped = true; };
    clock.tween(*this, COME_IN_DURATION, options);
}

}  // namespace app
