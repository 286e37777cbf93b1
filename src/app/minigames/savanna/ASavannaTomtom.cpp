/*
 * Draws one drum and plays its response to a strike. `lightUp` adds a burst of light that removes
 * itself, tints the picture through `_blink` and plays the sound. The timed parts run on a clock
 * held weakly, and the remembered base colour tells whether the drum is tinted now.
 */
#include "app/minigames/savanna/ASavannaTomtom.h"

#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"

#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/display/Image.h"

#include <cctype>

namespace app {

namespace {

// Turns "RED" into "red" for the texture names. The cast matters because `std::tolower` is
// undefined for negative values other than EOF.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

ASavannaTomtom::ASavannaTomtom(std::string colorName, std::string sound, float lightX, float lightY,
                               std::shared_ptr<engine::AnimationClock> clock)
    : _colorName(std::move(colorName)),
      _sound(std::move(sound)),
      _lightX(lightX),
      _lightY(lightY),
      _clock(clock) {
    _image = std::make_shared<engine::Image>(uiTexture("savanna_tomtom_" + lower(_colorName)));
    // Hung by the middle of its top edge.
    _image->setPivotX(static_cast<float>(framework::half(_image->width())));
    // The picture's own colour is kept as the untinted state, which `tinted` compares with and
    // each blink returns to.
    _baseColor = _image->color();
    addChild(_image);
}

ASavannaTomtom::~ASavannaTomtom() = default;

std::uint32_t ASavannaTomtom::colorOf(const std::string& colorName) {
    if (colorName == TOMTOM_RED) return RED_COLOR;
    if (colorName == TOMTOM_GREEN) return GREEN_COLOR;
    // Any name other than red or green gets the blue tint.
    return BLUE_COLOR;
}

std::uint32_t ASavannaTomtom::tint() const {
    return _image->color();
}

bool ASavannaTomtom::tinted() const {
    return _image->color() != _baseColor;
}

void ASavannaTomtom::lightUp() {
    auto clock = _clock.lock();
    // Once the clock is gone the strike does nothing at all, sound included.
    if (!clock) return;
    auto light = std::make_shared<engine::Image>(uiTexture("savanna_light_" + lower(_colorName)));
    light->setName("savannaLight");
    light->setTouchable(false);
    light->setPivotX(static_cast<float>(framework::half(light->width())));
    light->setPivotY(static_cast<float>(framework::half(light->height())));
    light->setPosition(_lightX, _lightY);
    light->setScale(0.5f);
    addChild(light);
    ++_lights;
    // A plain pointer, so the callback names the image to remove without owning it.
    engine::Image* shown = light.get();
    // The burst grows from half size to one and a half while it fades. Quick strikes can overlap,
    // each with its own image, and `_lights` counts those still shown.
    clock->tween(*light, LIGHT_DURATION,
                 {.transition = engine::Transitions::EASE_OUT,
                  .scale = 1.5f,
                  .alpha = 0.0f,
                  .onComplete = [this, shown] {
                      --_lights;
                      removeChild(shown, true);
                  }});
    if (tinted()) {
        // Back to the base colour first, so that a second strike blinks too.
        _image->setColor(_baseColor);
        clock->delayCall([this] { _blink(); }, RETINT_DELAY, lifetime());
    } else {
        _blink();
    }
    auto& sound = GameContext::sound();
    // An unregistered sound is skipped; the light and tint still play.
    if (sound.hasSoundRegistered(_sound)) sound.playSound(_sound);
}

void ASavannaTomtom::_blink() {
    auto clock = _clock.lock();
    if (!clock) return;
    _image->setColor(colorOf(_colorName));
    // The clock takes seconds, so 400 ms becomes 0.4. The drum's lifetime token ties the call to
    // the drum it recolours.
    clock->delayCall([this] { _image->setColor(_baseColor); }, BLINK_DURATION / 1000.0, lifetime());
}

}  // namespace app
