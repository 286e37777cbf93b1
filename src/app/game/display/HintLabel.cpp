#include "app/game/display/HintLabel.h"

#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/Half.h"

#include "engine/text/TextField.h"

namespace app {

HintLabel::HintLabel(const std::string& text) {
    setName("hintLabel");
    setTouchable(false);
    _tf = std::dynamic_pointer_cast<engine::TextField>(
        makeText(WIDTH, HEIGHT, text, Fonts::simplyfont_title, TEXT_SIZE, 0xFFFFFF, "tf"));
    _tf->setBold(true);
    // Names run long in some languages: the whole name always shows.
    _tf->setAutoScale(true);
    addChild(_tf);
    setPivotX(static_cast<float>(framework::half(WIDTH)));
    setPivotY(static_cast<float>(framework::half(HEIGHT)));
    flatten();
}

HintLabel::~HintLabel() = default;

}  // namespace app
