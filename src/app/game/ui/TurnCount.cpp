/*
 * Shows a value and a total as one text on a background picture, with both setters going through
 * _redraw() so that the text and the cached drawing change together.
 */
#include "app/game/ui/TurnCount.h"

#include "app/display/UiTexture.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "engine/core/Rectangle.h"
#include "engine/display/Image.h"
#include "engine/display/Texture.h"
#include "engine/text/TextField.h"

namespace app {

TurnCount::TurnCount(int startValue) : _value(startValue) {
    setName("turnCount");
    setTouchable(false);
    _background = std::make_shared<engine::Image>(uiTexture(TEXTURE));
    addChild(_background);
    _field = std::dynamic_pointer_cast<engine::TextField>(
        makeText(_background->width(), _background->height(), "", Fonts::simplyfont_title, TEXT_SIZE,
                 0xFFFFFF, "turnCountText"));
    _field->setPosition(TEXT_X, TEXT_Y);
    addChild(_field);
    // The total is still 0 here, so a counter built with 1 reads "1 / 0" until setTotalTurns() is
    // called.
    _redraw();
}

TurnCount::~TurnCount() = default;

void TurnCount::setValue(int value) {
    _value = value;
    _redraw();
}

void TurnCount::setTotalTurns(int total) {
    _totalTurns = total;
    _redraw();
}

const std::string& TurnCount::text() const {
    return _field->text();
}

engine::Rectangle TurnCount::getBounds(const engine::DisplayObject* targetSpace) const {
    const engine::Rectangle local{0, 0, _background->width(), _background->height()};
    // In its own space the rectangle needs no matrix; for other spaces it is carried over by the
    // transformation.
    if (targetSpace == this) return local;
    return getTransformationMatrix(targetSpace).transformRect(local);
}

void TurnCount::_redraw() {
    _field->setText(std::to_string(_value) + SEPARATOR + std::to_string(_totalTurns));
    // Comes after the text is set, so that the cached picture holds the new numbers.
    flatten();
}

}  // namespace app
