/*
 * A toggle for the sound engine's mute state. The engine holds the state and the button only
 * mirrors it: activate refreshes the look and adds one listener, and deactivate or dispose ends
 * the lifetime that listener hangs on.
 */
#include "app/screens/pause/ButtonSound.h"

#include "app/display/UiTexture.h"

#include "framework/sound/SoundEngine.h"

#include "engine/core/Event.h"
#include "engine/render/Texture.h"

namespace app {

ButtonSound::ButtonSound() : framework::KelvoButton(uiTexture(TEXTURE_ON)) {
    setName("soundButton");
    // active() reads this lifetime, so it is ended first; otherwise activate() would take the
    // button as listening already and add no listener.
    _listening.end();
    activate();
}

ButtonSound::~ButtonSound() = default;

void ButtonSound::activate() {
    checkSoundMuted();
    if (active()) return;
    addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _onTriggered(); }, _listening.token());
}

void ButtonSound::deactivate() {
    _listening.end();
}

void ButtonSound::checkSoundMuted() {
    const bool muted = framework::SoundEngine::instance().muted();
    setUpState(uiTexture(muted ? TEXTURE_OFF : TEXTURE_ON));
}

void ButtonSound::_onTriggered() {
    auto& sound = framework::SoundEngine::instance();
    // The click is heard before the sound goes off.
    if (sound.hasSoundRegistered(SOUND)) sound.playSound(SOUND);
    if (sound.muted()) {
        setUpState(uiTexture(TEXTURE_ON));
        sound.unmuteEngine();
    } else {
        setUpState(uiTexture(TEXTURE_OFF));
        sound.muteEngine();
    }
}

void ButtonSound::dispose() {
    deactivate();
    framework::KelvoButton::dispose();
}

}  // namespace app
