#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class Image;
class TextField;
}  // namespace engine

namespace app {

struct GeographyElement;

/// The speech bubble of the precision level that names the country to find: its translated name
/// followed by " ?". The background's top edge is the bubble's origin and it is centred on it; the
/// level flips it upwards from the bottom of the screen. Only its speaker button (right of the
/// name, which says the question line and the name) takes touches, so the map under it can still
/// be touched.
class SpeakButton;

class PrecisionQuestionBubble : public engine::Sprite {
public:
    static constexpr const char* TEXTURE = "ingame_speechbubble";
    static constexpr const char* NAME = "questionBubble";
    static constexpr float BACKGROUND_ALPHA = 0.75f;
    static constexpr float TEXT_SIZE = 36;
    static constexpr float TEXT_X = 20;
    static constexpr const char* QUESTION_SUFFIX = " ?";
    /// The text keeps this far from the background's sides (it shrinks to stay inside).
    static constexpr float TEXT_SIDE_MARGIN = 40;

    /// The game screen's atlas and fonts must be loaded.
    PrecisionQuestionBubble();
    ~PrecisionQuestionBubble() override;

    /// Shows the country's question.
    void setCountry(const GeographyElement& country);
    /// Empties the text.
    void clear();
    /// The country asked now, empty when none.
    const std::string& country() const { return _country; }

    engine::Image& bg() const { return *_bg; }
    engine::TextField& text() const { return *_text; }
    /// The speaker button of the question shown; null when none is.
    SpeakButton* speakButton() const { return _speak.get(); }
    /// The gap between the name and its speaker button.
    static constexpr float SPEAK_GAP = 14;

private:
    void _layOutText();

    std::shared_ptr<engine::Image> _bg;
    std::shared_ptr<engine::TextField> _text;
    std::string _country;
    std::shared_ptr<SpeakButton> _speak;
};

}  // namespace app
