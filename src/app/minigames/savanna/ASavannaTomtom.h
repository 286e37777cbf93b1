#pragma once

#include "engine/core/Lifetime.h"
#include "engine/display/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class AnimationClock;
class Image;
}  // namespace engine

namespace app {

/// A drum of the savanna game: its picture, and on `lightUp()` a burst of its coloured light, a
/// short tint and its sound. Its play runs on the clock it is given (the minigame's own).
class ASavannaTomtom : public engine::Sprite {
public:
    static constexpr const char* TOMTOM_RED = "RED";
    static constexpr const char* TOMTOM_GREEN = "GREEN";
    static constexpr const char* TOMTOM_BLUE = "BLUE";
    static constexpr std::uint32_t RED_COLOR = 0xFF3211;
    static constexpr std::uint32_t GREEN_COLOR = 0x56FF63;
    static constexpr std::uint32_t BLUE_COLOR = 0x2FB8FD;
    /// Milliseconds a drum stays tinted.
    static constexpr int BLINK_DURATION = 400;
    static constexpr double RETINT_DELAY = 0.05;
    static constexpr double LIGHT_DURATION = 1;

    ~ASavannaTomtom() override;

    /// Light burst, tint and sound.
    void lightUp();

    const std::string& colorName() const { return _colorName; }
    const std::string& sound() const { return _sound; }
    std::uint32_t tint() const;
    bool tinted() const;
    engine::Image* image() const { return _image.get(); }
    /// Light bursts now shown.
    int lights() const { return _lights; }

    /// The tint of a colour name.
    static std::uint32_t colorOf(const std::string& colorName);

protected:
    ASavannaTomtom(std::string colorName, std::string sound, float lightX, float lightY,
                   std::shared_ptr<engine::AnimationClock> clock);

private:
    std::string _colorName;
    std::string _sound;
    float _lightX;
    float _lightY;
    std::weak_ptr<engine::AnimationClock> _clock;
    std::shared_ptr<engine::Image> _image;
    std::uint32_t _baseColor = 0xFFFFFF;
    int _lights = 0;

    void _blink();
};

}  // namespace app
