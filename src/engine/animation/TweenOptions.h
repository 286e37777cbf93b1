#pragma once

#include <functional>
#include <optional>

#include "engine/animation/Transitions.h"

namespace engine {

/// Everything AnimationClock::tween takes, for designated initializers:
/// `clock.tween(image, 0.5, {.transition = Transitions::EASE_OUT, .x = 100, .alpha = 0})`.
/// Fields must be written in this order.
struct TweenOptions {
    Transition transition = Transitions::LINEAR;
    double delay = 0;
    int repeatCount = 1;  ///< 0 = forever
    bool reverse = false;
    double repeatDelay = 0;
    bool roundToInt = false;
    std::optional<float> x{}, y{}, scaleX{}, scaleY{}, scale{}, alpha{}, rotation{}, pivotX{}, pivotY{},
        width{}, height{};
    std::function<void()> onStart{}, onUpdate{}, onRepeat{}, onComplete{};
};

}  // namespace engine
