#pragma once

#include "engine/core/Lifetime.h"
#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class Image;
class TextField;
}  // namespace engine

namespace app {

/// The corrida's slide hint: a finger sliding right under the word "Slide", pulsing gently. It
/// shows for four seconds, or until the player grabs the bull. Runs on the game clock.
class TutoCorrida : public engine::Sprite {
public:
    static constexpr double FADE_DURATION = 0.5;
    static constexpr double SHOW_DURATION = 4;
    static constexpr float TEXT_SIZE = 40;
    static constexpr float TEXT_HEIGHT = 200;
    static constexpr float TEXT_ABOVE = 110;

    TutoCorrida();

    /// Fades out now (once), cancelling the timed fade.
    void forcedFadeOut();
    void dispose() override;
    bool fadingOut() const { return _fadingOut; }
    bool pulsing() const { return _pulsing; }

private:
    std::shared_ptr<engine::Image> _image;
    std::shared_ptr<engine::TextField> _tf;
    engine::Lifetime _pending;
    engine::Lifetime _pulse;
    bool _fadingOut = false;
    bool _pulsing = true;

    void _fadeOut();
};

}  // namespace app
