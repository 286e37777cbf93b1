#pragma once

#include "app/game/ui/AAlert.h"

namespace app {

/// "TIME'S UP!" grows in the middle of the screen and stays; TIME_UP_FINISHED (bubbling) follows 2 s
/// after it reached full size, on the game clock.
class AlertTimeUp : public AAlert {
public:
    /// Bubbles.
    static constexpr const char* TIME_UP_FINISHED = "timeUpFinished";
    /// Seconds.
    static constexpr double TIME_UP_FINISH_DELAY = 2;
    static constexpr double GROW_DURATION = 0.7;

    AlertTimeUp();
    ~AlertTimeUp() override;

protected:
    void animateAlert() override;
};

}  // namespace app
