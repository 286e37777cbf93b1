#include "app/game/display/HintLabel.h"

#include "app/speech/SpeakButton.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/Half.h"

#include "engine/text/TextField.h"

#include <algorithm>

namespace app {

HintLabel::HintLabel(const std::string& text, const std::string& speechKey) {
    setName("hintLabel");
    _tf = std::dynamic_pointer_cast<engine::TextField>(
        makeText(WIDTH, HEIGHT, text, Fonts::simplyfont_title, TEXT_SIZE, 0xFFFFFF, "tf"));
    _tf->setBold(true);
    // Names run long in some languages: the whole name always shows.
    _tf->setAutoScale(true);
    _tf->setTouchable(false);
    addChild(_tf);
    if (!speechKey.empty()) {
        // Right of the name as it is drawn (shrunk names included), inside the label's box, so the
        // label keeps its size and its place over the hint.
        _speak = std::make_shared<SpeakButton>(speechKey);
        _speak->setScale(SPEAK_SCALE);
        const float size = SpeakButton::SIZE * SPEAK_SCALE;
        const float textWidth = std::min(WIDTH - SPEAK_GAP - size, _tf->textBounds().width);
        _speak->setPosition(std::min(WIDTH - size / 2, (WIDTH + textWidth) / 2 + SPEAK_GAP + size / 2),
                            HEIGHT / 2);
        addChild(_speak);
    }
    setPivotX(static_cast<float>(framework::half(WIDTH)));
    setPivotY(static_cast<float>(framework::half(HEIGHT)));
    flatten();
}

HintLabel::~HintLabel() = default;

}  // namespace app
