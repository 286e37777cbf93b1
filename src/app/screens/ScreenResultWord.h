#pragma once

#include "engine/display/Sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class TextField;
}

namespace app {

/// The big word of the win and lose screens: it grows from nothing in the middle of the
/// stage and then keeps swaying gently with the game clock.
class ScreenResultWord : public engine::Sprite {
public:
    static constexpr float FIELD_WIDTH = 500;
    static constexpr float FIELD_HEIGHT = 200;
    static constexpr float TEXT_SIZE = 100;
    static constexpr double GROW_DURATION = 2;
    /// The sway: rotation cos(t) x SWAY_RADIANS, t the game clock's seconds.
    static constexpr double SWAY_RADIANS = 0.1;

    /// A word of `text`, at scale 0; its text field is named `name`.
    ScreenResultWord(const std::string& text, const std::string& name);
    ~ScreenResultWord() override;

    /// Scale 0 to 1 in GROW_DURATION (ease-in-out) on the game clock, then `onGrown`.
    void grow(std::function<void()> onGrown);
    /// The rotation for the game clock's present time (run every frame).
    void sway();

    engine::TextField* field() const { return _field.get(); }

private:
    std::shared_ptr<engine::TextField> _field;
};

}  // namespace app
