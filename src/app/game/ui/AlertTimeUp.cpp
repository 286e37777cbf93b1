/*
 * Grows the text for 0.7 s, waits 2 s more and raises TIME_UP_FINISHED, about 2.7 s after the
 * alert first reached the stage.
 */
#include "app/game/ui/AlertTimeUp.h"

#include "framework/display/GameClock.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/text/TextField.h"

namespace app {

AlertTimeUp::AlertTimeUp() {
    setName("alertTimeUp");
}

AlertTimeUp::~AlertTimeUp() = default;

void AlertTimeUp::animateAlert() {
    auto text = _makeTF(framework::T::instance().trans("TIME_UP"));
    addChild(text);
    framework::GameClock::get().tween(
        *text, GROW_DURATION,
        {.transition = engine::Transitions::EASE_IN_OUT, .scale = 1.0f, .onComplete = [this] {
             // The wait is booked only when the growth ends, and lifetime() ties the call to this
             // alert.
             framework::GameClock::get().delayCall([this] { dispatchEventWith(TIME_UP_FINISHED, true); },
                                                   TIME_UP_FINISH_DELAY, lifetime());
         }});
}

}  // namespace app
