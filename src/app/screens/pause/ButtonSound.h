#pragma once

#include "framework/display/KelvoButton.h"

#include "engine/core/Lifetime.h"

namespace app {

/// The pause menu's sound on/off button: its look follows the sound engine's mute state, and a touch
/// that ends on it plays "clic" and then mutes or unmutes the engine.
class ButtonSound : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE_ON = "sound_button";
    static constexpr const char* TEXTURE_OFF = "sound_button_off";
    static constexpr const char* SOUND = "clic";

    /// Starts active (look refreshed, listening).
    ButtonSound();
    ~ButtonSound() override;

    /// Refreshes the look, then listens for touches (once, however often it is called).
    void activate();
    /// Stops listening for touches.
    void deactivate();
    /// "sound_button_off" while the engine is muted, else "sound_button".
    void checkSoundMuted();
    bool active() const { return !_listening.ended(); }

    void dispose() override;

private:
    engine::Lifetime _listening;

    void _onTriggered();
};

}  // namespace app
