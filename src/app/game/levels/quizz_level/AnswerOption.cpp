/*
 * Builds an answer button once, with an auto-scaling label inside the pill, then lets setAnswer
 * swap the name: the record name is kept as the answer and its translation is shown.
 */
#include "app/game/levels/quizz_level/AnswerOption.h"

#include "app/display/UiTexture.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/Half.h"
#include "framework/utils/T.h"

#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

namespace app {

AnswerOption::AnswerOption(int index) : framework::KelvoButton(uiTexture(TEXTURE)), _index(index) {
    setName(NAME_PREFIX + std::to_string(index));
    const float w = width(), h = height();
    auto label = makeText(w - 2 * LABEL_SIDE_MARGIN, h - LABEL_TOP_MARGIN - LABEL_BOTTOM_MARGIN, "",
                          Fonts::simplyfont_title, TEXT_SIZE, TEXT_COLOR, "label");
    // A plain pointer to the label handed to setLabel below; setAnswer writes through it, so the
    // label must live as long as the button is used.
    _labelField = static_cast<engine::TextField*>(label.get());
    // Long names (in every language) shrink rather than run past the pill.
    _labelField->setAutoScale(true);
    label->setPosition(LABEL_SIDE_MARGIN, LABEL_TOP_MARGIN);
    setLabel(label);
    setPivotX(static_cast<float>(framework::half(w)));
}

AnswerOption::~AnswerOption() = default;

void AnswerOption::setAnswer(const std::string& countryName) {
    _answer = countryName;
    _labelField->setText(framework::T::instance().trans(countryName));
}

}  // namespace app
