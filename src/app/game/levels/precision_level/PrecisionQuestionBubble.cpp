/*
 * Builds the bubble's background and text field once, then swaps the question in them: setCountry
 * and clear change the text and the speaker button and end in _layOutText, which works out scale
 * and positions anew from the current text width.
 */
#include "app/game/levels/precision_level/PrecisionQuestionBubble.h"

#include "app/display/UiTexture.h"
#include "app/game/geography/GeographyElement.h"
#include "app/speech/SpeakButton.h"
#include "app/utils/Fonts.h"

#include "framework/display/Half.h"
#include "framework/utils/FM.h"
#include "framework/utils/T.h"

#include "engine/display/Image.h"
#include "engine/text/TextField.h"

namespace app {

PrecisionQuestionBubble::PrecisionQuestionBubble() {
    setName(NAME);
    _bg = std::make_shared<engine::Image>(uiTexture(TEXTURE));
    _bg->setAlpha(BACKGROUND_ALPHA);
    _bg->setPivotX(static_cast<float>(framework::half(_bg->width())));
    _bg->setTouchable(false);
    addChild(_bg);

    engine::TextFormat format;
    format.font = framework::FM::instance().getFont(Fonts::simplyfont_title);
    format.size = TEXT_SIZE;
    format.color = 0xFFFFFF;
    _text = std::make_shared<engine::TextField>(1, 1, "", format);
    _text->setName("questionText");
    _text->setAutoSize(engine::AutoSize::Both);
    _text->setTouchable(false);
    if (framework::FM::instance().getLanguage() == "zh") framework::T::applyNativeDropShadow(*_text);
    addChild(_text);
    _layOutText();
}

PrecisionQuestionBubble::~PrecisionQuestionBubble() = default;

void PrecisionQuestionBubble::setCountry(const GeographyElement& country) {
    _country = country.name;
    _text->setText(framework::T::instance().trans(country.name) + QUESTION_SUFFIX);
    // The button gets its speech keys when built, so a new country needs a new button, and the old
    // one has to leave first.
    if (_speak) _speak->removeFromParent(true);
    _speak =
        std::make_shared<SpeakButton>(std::vector<std::string>{"SPEAK_PRECISION_QUESTION", country.name});
    addChild(_speak);
    _layOutText();
}

void PrecisionQuestionBubble::clear() {
    _country.clear();
    _text->setText("");
    if (_speak) {
        _speak->removeFromParent(true);
        // Reset before the layout, which reads _speak to decide how much room the text has.
        _speak.reset();
    }
    _layOutText();
}

void PrecisionQuestionBubble::_layOutText() {
    // Centred on x = TEXT_X, its top half a font size above the middle of the background.
    _text->setScale(1);
    // The room stays the same on both sides of the centre, so the name keeps its place whether the
    // speaker button to its right shows or not.
    const float room = _bg->width() - 2 * (TEXT_SIDE_MARGIN + (_speak ? SPEAK_GAP + SpeakButton::SIZE : 0));
    // Starting again from scale 1 keeps an earlier shrink from lingering on a short name. With a
    // room of 300 and a name 400 wide the scale is 0.75; a room of zero or less leaves it at 1.
    if (_text->fieldWidth() > room && room > 0) _text->setScale(room / _text->fieldWidth());
    // The pivot is in unscaled units, so the centre stays on TEXT_X at whatever scale was chosen.
    _text->setPivotX(_text->fieldWidth() / 2);
    _text->setX(TEXT_X);
    _text->setY(-static_cast<float>(framework::half(_bg->height())) -
                static_cast<float>(framework::half(TEXT_SIZE)));
    if (_speak)
        _speak->setPosition(
            TEXT_X + _text->fieldWidth() * _text->scaleX() / 2 + SPEAK_GAP + SpeakButton::SIZE / 2,
            _text->y() + _text->height() / 2);
}

}  // namespace app
