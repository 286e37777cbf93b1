/*
 * Announces the player's turn in translated text with its own grow and fade times, then raises a
 * bubbling event.
 */
#include "app/minigames/savanna/AlertPlayerTurn.h"

#include "framework/utils/T.h"

namespace app {

AlertPlayerTurn::AlertPlayerTurn() : AAlertZedidoDavanna(framework::T::instance().trans("PLAYER_TURN")) {
    setName(NAME);
    _growDuration = 1;
    _fadeDuration = 0.2;
}

void AlertPlayerTurn::_onAnimationFinish() {
    dispatchEventWith(PLAYER_TURN, true);
}

}  // namespace app
