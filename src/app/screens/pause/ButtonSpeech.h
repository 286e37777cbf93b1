#pragma once

#include "framework/display/KelvoButton.h"

#include "engine/core/Lifetime.h"

namespace app {

/// The pause menu's speaking on/off button, beside the sound button: its look follows the stored
/// setting, and a touch that ends on it plays "clic" and turns the spoken names on or off (saved
/// with the progress).
class ButtonSpeech : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE_ON = "speech_button";
    static constexpr const char* TEXTURE_OFF = "speech_button_off";
    static constexpr const char* SOUND = "clic";
    static constexpr const char* NAME = "speechButton";

    /// Starts active (look refreshed, listening).
    ButtonSpeech();
    ~ButtonSpeech() override;

    void activate();
    void deactivate();
    /// "speech_button_off" while speaking is off, else "speech_button".
    void refresh();
    bool active() const { return !_listening.ended(); }

    void dispose() override;

private:
    engine::Lifetime _listening;

    void _onTriggered();
};

}  // namespace app
