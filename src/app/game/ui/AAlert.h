#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class TextField;
}

namespace app {

/// A big text announced in the middle of the screen (READY?, HURRY UP!, the minigames' turns). An
/// alert takes no touches; it plays its animation once, when it first reaches the stage. Subclasses
/// do their own setup in their constructors and give the animation.
class AAlert : public engine::Sprite {
public:
    static constexpr float TEXT_WIDTH = 500;
    static constexpr float TEXT_HEIGHT = 200;
    static constexpr float TEXT_SIZE = 100;

    ~AAlert() override;

    /// True once the animation has started.
    bool animating() const { return _animated; }

protected:
    /// Untouchable, waiting for the stage.
    AAlert();
    /// Runs once, when the alert is first added to the stage.
    virtual void animateAlert() = 0;
    /// The alert's text: a 500 x 200 field in the title font, size 100, white, shrunk to fit,
    /// centred on the stage by its own centre, at scale 0 (not yet added).
    std::shared_ptr<engine::TextField> _makeTF(const std::string& text) const;

private:
    bool _animated = false;
};

}  // namespace app
