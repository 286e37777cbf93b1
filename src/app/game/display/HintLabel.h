#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class TextField;
}

namespace app {

/// An element's name shown above a hint while it is dragged: one line of white title text in a
/// 600 x 60 box, shrunk to fit when the name is long, drawn as one cached picture. Its pivot is its
/// centre. Takes no touches.
class HintLabel : public engine::Sprite {
public:
    static constexpr float WIDTH = 600;
    static constexpr float HEIGHT = 60;
    static constexpr float TEXT_SIZE = 36;
    /// Gap between the label and the top of the hint's picture.
    static constexpr float MARGIN_BOTTOM = 30;

    /// `text` is shown as given (the caller translates).
    explicit HintLabel(const std::string& text);
    ~HintLabel() override;

    engine::TextField* tf() const { return _tf.get(); }

private:
    std::shared_ptr<engine::TextField> _tf;
};

}  // namespace app
