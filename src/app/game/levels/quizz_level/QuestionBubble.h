#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class TextField;
}  // namespace engine

namespace app {

class Hint;
class Question;
class SpeakButton;

/// The speech bubble over the map that asks the question. For the quiz it shows the clues as a sum,
/// "clue + clue + clue =", in one row; for the precision level the name of the country to place
/// followed by " ?". Its origin is the middle of its top edge.
///
/// The clues are the question's own hint pieces: the bubble lays them out, and clear() destroys them
/// together with their pictures, which leave the asset store.
class QuestionBubble : public engine::Sprite {
public:
    static constexpr const char* TEXTURE = "ingame_speechbubble";
    static constexpr float BACKGROUND_ALPHA = 0.75f;
    static constexpr float TEXT_SIZE = 36;
    static constexpr std::uint32_t TEXT_COLOR = 0xFFFFFF;
    /// The gap between a clue and the sign after it, and between a sign and the next clue.
    static constexpr float HINTS_MARGIN = 20;
    /// Where the row's cursor starts.
    static constexpr float ROW_START = 30;
    /// The "+" and "=" signs: a box of SIGN_SIZE x SIGN_SIZE, text of SIGN_TEXT_SIZE.
    static constexpr float SIGN_SIZE = 50;
    static constexpr float SIGN_TEXT_SIZE = 48;
    /// The height of the clue band (the size clues are fitted to): clues and signs are centred on its
    /// middle line, and the band stands on the row's line.
    static constexpr float CLUE_BAND = 130;
    /// What the row keeps clear of the bubble's left and right edges; a wider row is scaled down.
    static constexpr float ROW_SIDE_PADDING = 36;
    /// What the text keeps clear of the bubble's edges, and its box's height.
    static constexpr float TEXT_SIDE_PADDING = 40;
    static constexpr float TEXT_BOX_HEIGHT = 64;

    QuestionBubble();
    ~QuestionBubble() override;

    const std::shared_ptr<Question>& question() const { return _question; }
    /// TYPE_GUESS_COUNTRY: the clues' sum is laid out and the text emptied. TYPE_PLACE_COUNTRY: the
    /// text is the country's name followed by " ?". The bubble keeps the question.
    void setQuestion(std::shared_ptr<Question> question);

    engine::Image& bg() const { return *_bg; }
    engine::TextField& text() const { return *_text; }
    /// The row of clues and signs while a sum is shown, else null.
    engine::Sprite* row() const { return _row.get(); }
    /// The clues shown, ordered left to right.
    const std::vector<std::shared_ptr<Hint>>& clues() const { return _clues; }
    /// The speaker button of the question shown (its line, and the capital when a clue names one);
    /// null when no question is shown.
    SpeakButton* speakButton() const { return _speak.get(); }
    /// What the speaker button says for a question: the guess line (and the capital's name when a
    /// clue names it), or the place line and the country's name.
    static std::vector<std::string> speechKeys(const Question& question);

    /// Every clue transparent (they fade in one by one).
    void hideHints();
    /// Back to the bare bubble: drawn normally again, no text, the row gone, the clues destroyed with
    /// their pictures, the question forgotten.
    void clear();

    void dispose() override;

    /// The row's line (the bottom of the clue band), in the bubble's units: a quarter of the
    /// background's height above its bottom.
    float rowLine() const;
    /// The middle of the clue band, in the bubble's units.
    float bandMiddle() const { return rowLine() - CLUE_BAND / 2; }

private:
    void layoutSum();
    void showText(const std::string& text);

    std::shared_ptr<engine::Image> _bg;
    std::shared_ptr<engine::TextField> _text;
    std::shared_ptr<engine::Sprite> _row;
    std::shared_ptr<Question> _question;
    std::vector<std::shared_ptr<Hint>> _clues;
    std::shared_ptr<SpeakButton> _speak;
};

}  // namespace app
