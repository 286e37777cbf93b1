/*
 * Prepares the stamp of a flawless play in its starting state and tweens it to its resting one;
 * create has to come first, because stampIn gives the tween only the end values and starts from
 * whatever the stamp has.
 */
#include "app/display/PerfectStamp.h"

#include "app/game/ui/Combo.h"

#include "framework/display/GameClock.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"

#include <numbers>

namespace app {

std::shared_ptr<Combo> PerfectStamp::create(float panelWidth) {
    auto stamp = std::make_shared<Combo>(framework::T::instance().trans(TEXT_KEY));
    stamp->setName(NAME);
    // The badge's pivot is its centre already: half its height vertically, as the stamp wants.
    stamp->setRotation(ROTATION_DEGREES * std::numbers::pi_v<float> / 180);
    // A panel 300 wide puts the centre at x 280, level with the panel's top edge.
    stamp->setPosition(panelWidth - MARGIN_RIGHT, 0);
    stamp->setScale(FROM_SCALE);
    stamp->setAlpha(0);
    return stamp;
}

void PerfectStamp::stampIn(Combo& stamp, engine::Transition transition, std::function<void()> onComplete) {
    framework::GameClock::get().tween(
        stamp, DURATION,
        {.transition = transition, .scale = TO_SCALE, .alpha = 1.0f, .onComplete = std::move(onComplete)});
}

}  // namespace app
