/*
 * A toggle for spoken names that keeps no state of its own: the look is read back from Speech on
 * activation and after each tap. Its listener hangs on one lifetime, which deactivate and dispose
 * end.
 */
#include "app/screens/pause/ButtonSpeech.h"

#include "app/display/UiTexture.h"
#include "app/speech/Speech.h"

#include "framework/sound/SoundEngine.h"

#include "engine/core/Event.h"
#include "engine/render/Texture.h"

namespace app {

ButtonSpeech::ButtonSpeech() : framework::KelvoButton(uiTexture(TEXTURE_ON)) {
    setName(NAME);
    // Marks the button as inactive, the condition under which activate() adds its listener.
    _listening.end();
    activate();
}

ButtonSpeech::~ButtonSpeech() = default;

void ButtonSpeech::activate() {
    refresh();
    if (active()) return;
    addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _onTriggered(); }, _listening.token());
}

void ButtonSpeech::deactivate() {
    _listening.end();
}

void ButtonSpeech::refresh() {
    setUpState(uiTexture(Speech::enabled() ? TEXTURE_ON : TEXTURE_OFF));
}

void ButtonSpeech::_onTriggered() {
    auto& sound = framework::SoundEngine::instance();
    if (sound.hasSoundRegistered(SOUND)) sound.playSound(SOUND);
    // Switched before the refresh, which picks the texture from the new setting.
    Speech::setEnabled(!Speech::enabled());
    refresh();
}

void ButtonSpeech::dispose() {
    deactivate();
    framework::KelvoButton::dispose();
}

}  // namespace app
