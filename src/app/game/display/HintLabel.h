#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class TextField;
}

namespace app {

class SpeakButton;

/// An element's name shown above a hint while it is dragged: one line of white title text in a
/// 600 x 60 box, shrunk to fit when the name is long, drawn as one cached picture. Its pivot is its
/// centre. Only its speaker button, right of the name, takes touches (it says `speechKey`, the
/// element's name, when the build recorded it).
class HintLabel : public engine::Sprite {
public:
    static constexpr float WIDTH = 600;
    static constexpr float HEIGHT = 60;
    static constexpr float TEXT_SIZE = 36;
    /// Gap between the label and the top of the hint's picture.
    static constexpr float MARGIN_BOTTOM = 30;

    /// The gap between the name and its speaker button.
    static constexpr float SPEAK_GAP = 12;
    /// The speaker button is drawn smaller here, to stay inside the label's height.
    static constexpr float SPEAK_SCALE = 0.8f;

    /// `text` is shown as given (the caller translates); `speechKey` empty: no speaker button.
    explicit HintLabel(const std::string& text, const std::string& speechKey = "");
    ~HintLabel() override;

    engine::TextField* tf() const { return _tf.get(); }
    SpeakButton* speakButton() const { return _speak.get(); }

private:
    std::shared_ptr<engine::TextField> _tf;
    std::shared_ptr<SpeakButton> _speak;
};

}  // namespace app
