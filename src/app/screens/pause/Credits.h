#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class TextField;
}

namespace app {

/// The credits panel of the pause menu: a title and the body (the maker's name followed by the
/// translated credits), over the whole stage. Any touch on the stage lands on it. It raises
/// CREDITS_DISPLAYED and CREDITS_REMOVED (bubbling) as it reaches and leaves the stage.
class Credits : public engine::Sprite {
public:
    static constexpr const char* CREDITS_DISPLAYED = "CREDITS_DISPLAYED";
    static constexpr const char* CREDITS_REMOVED = "CREDITS_REMOVED";

    /// Not translated.
    static constexpr const char* TITLE = "Credits";
    /// The maker's name, the body's first line (not translated).
    static constexpr const char* COMPANY = "Kelvo";
    static constexpr const char* TEXT_KEY = "CREDITS";

    static constexpr float TITLE_WIDTH = 600;
    static constexpr float TITLE_HEIGHT = 100;
    static constexpr float TITLE_SIZE = 45;
    static constexpr float BODY_WIDTH_RATIO = 0.75f;
    static constexpr float BODY_Y = 100;
    static constexpr float BODY_MAX_HEIGHT = 1000;
    /// Room kept free under the body: the text shrinks rather than run off the stage.
    static constexpr float BODY_BOTTOM_MARGIN = 20;
    static constexpr const char* BODY_FONT = "Verdana";
    static constexpr float BODY_SIZE = 20;

    Credits();
    ~Credits() override;

    engine::TextField* title() const { return _title.get(); }
    engine::TextField* body() const { return _body.get(); }

    /// The whole stage is the panel's: a touch anywhere closes it.
    engine::DisplayObject* hitTest(engine::Point localPoint) override;

private:
    std::shared_ptr<engine::TextField> _title;
    std::shared_ptr<engine::TextField> _body;
};

}  // namespace app
