#pragma once

#include "app/minigames/AAlertZedidoDavanna.h"

namespace app {

/// "Your Turn": the savanna's announcement that the player repeats the drums now.
class AlertPlayerTurn : public AAlertZedidoDavanna {
public:
    /// Raised (bubbling) once the announcement has faded.
    static constexpr const char* PLAYER_TURN = "PLAYER_TURN";
    static constexpr const char* NAME = "alertPlayerTurn";

    AlertPlayerTurn();

protected:
    void _onAnimationFinish() override;
};

}  // namespace app
