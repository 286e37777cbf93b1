/*
 * Turns a count of pitches thrown into the announcement's text, and reports the end of its
 * animation as a bubbling event that ancestors can hear too.
 */
#include "app/minigames/baseball/AlertBlimboPitch.h"

#include "framework/utils/T.h"

#include "engine/core/Event.h"

namespace app {

AlertBlimboPitch::AlertBlimboPitch(int roundNumber) : AAlertBlimboBaseball(textFor(roundNumber)) {
    setName(NAME);
}

AlertBlimboPitch::~AlertBlimboPitch() = default;

std::string AlertBlimboPitch::textFor(int roundNumber) {
    return framework::T::instance().trans(TEXT_KEY) + " " + std::to_string(roundNumber + 1);
}

void AlertBlimboPitch::_onAnimationFinish() {
    dispatchEventWith(BLIMBO_PITCH, true);
}

}  // namespace app
