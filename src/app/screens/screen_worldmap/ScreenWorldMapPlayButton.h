#pragma once

#include "app/display/ButtonTitle.h"

#include <string>

namespace app {

/// The level popup's Play: the big pill button labelled with the word for "Play", breathing
/// gently with the game clock.
class ScreenWorldMapPlayButton : public ButtonTitle {
public:
    static constexpr const char* TEXT_KEY = "BT_PLAY";
    /// The breath: scale 1 + sin(PULSE_SPEED x t) x PULSE_AMPLITUDE, t the game clock's seconds.
    static constexpr double PULSE_SPEED = 2;
    static constexpr double PULSE_AMPLITUDE = 0.05;

    ScreenWorldMapPlayButton();
    ~ScreenWorldMapPlayButton() override;

    /// Replaces the label's text.
    void changeText(const std::string& text);
    /// Sets the scale of the breath for the game clock's present time.
    void pulse();
};

}  // namespace app
