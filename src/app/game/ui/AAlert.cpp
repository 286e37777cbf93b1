/*
 * Gives the alerts their common start: the first arrival on the stage runs the subclass's
 * animateAlert, which can take its text from _makeTF and grow it from scale 0.
 */
#include "app/game/ui/AAlert.h"

#include "app/game/GlobalContent.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/Half.h"

#include "engine/core/Event.h"
#include "engine/text/TextField.h"

namespace app {

AAlert::AAlert() {
    setTouchable(false);
    // The animation waits for this event because a virtual call from the base constructor would
    // not reach the subclass.
    addEventListener(
        engine::Event::ADDED_TO_STAGE,
        [this](engine::Event&) {
            if (_animated) return;
            _animated = true;
            animateAlert();
        },
        lifetime());
}

AAlert::~AAlert() = default;

std::shared_ptr<engine::TextField> AAlert::_makeTF(const std::string& text) const {
    auto tf = std::dynamic_pointer_cast<engine::TextField>(
        makeText(TEXT_WIDTH, TEXT_HEIGHT, text, Fonts::simplyfont_title, TEXT_SIZE, 0xFFFFFF, "alertText"));
    tf->setAutoScale(true);
    // With the pivot at 250, 100 the text grows from its middle instead of its top left corner.
    tf->setPivotX(TEXT_WIDTH / 2);
    tf->setPivotY(TEXT_HEIGHT / 2);
    tf->setPosition(static_cast<float>(framework::half(GlobalContent::STAGE_WIDTH)),
                    static_cast<float>(framework::half(GlobalContent::STAGE_HEIGHT)));
    tf->setScale(0);
    return tf;
}

}  // namespace app
