/*
 * Grows the text on the game clock, then leaves the wait before HURRY_UP_FINISH to a platform
 * timer, which the alert stops itself when it goes.
 */
#include "app/game/ui/AlertHurryUp.h"

#include "framework/display/GameClock.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/runtime/Timer.h"
#include "engine/text/TextField.h"

namespace app {

AlertHurryUp::AlertHurryUp() {
    setName("alertHurryUp");
}

AlertHurryUp::~AlertHurryUp() {
    if (_timer) _timer->stop();
}

// Stops a pending timer so that a disposed alert does not raise its event. There is no timer until
// the text has fully grown, hence the null test.
void AlertHurryUp::dispose() {
    if (_timer) _timer->stop();
    _timer.reset();
    AAlert::dispose();
}

void AlertHurryUp::animateAlert() {
    auto text = _makeTF(framework::T::instance().trans("HURRY_UP"));
    addChild(text);
    framework::GameClock::get().tween(
        *text, GROW_DURATION,
        {.transition = engine::Transitions::EASE_IN_OUT, .scale = 1.0f, .onComplete = [this] {
             _timer = engine::Timer::once(
                 HURRY_UP_FINISH_DELAY, [this] { dispatchEventWith(HURRY_UP_FINISH, true); }, lifetime());
         }});
}

}  // namespace app
