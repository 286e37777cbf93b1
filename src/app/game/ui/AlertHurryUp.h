#pragma once

#include "app/game/ui/AAlert.h"

#include <memory>

namespace engine {
class Timer;
}

namespace app {

/// "HURRY UP!" grows in the middle of the screen and stays; HURRY_UP_FINISH (bubbling) follows 1 s
/// after it reached full size, on a platform timer that the pause of the game does not stop.
class AlertHurryUp : public AAlert {
public:
    /// Bubbles.
    static constexpr const char* HURRY_UP_FINISH = "hurryUpFinish";
    /// Milliseconds.
    static constexpr int HURRY_UP_FINISH_DELAY = 1000;
    static constexpr double GROW_DURATION = 0.7;

    AlertHurryUp();
    ~AlertHurryUp() override;

    void dispose() override;

protected:
    void animateAlert() override;

private:
    std::shared_ptr<engine::Timer> _timer;
};

}  // namespace app
