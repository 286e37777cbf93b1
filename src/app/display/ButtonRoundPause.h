#pragma once

#include "framework/display/KelvoButton.h"

namespace app {

/// The HUD's pause button. It fades out on the stage clock, so it still goes
/// while the game clock is detached by the pause.
class ButtonRoundPause : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE = "round_button_pause";

    ButtonRoundPause();
    ~ButtonRoundPause() override;

protected:
    engine::AnimationClock& fadeClock() override;
};

}  // namespace app
