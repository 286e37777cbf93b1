/*
 * Keeps a centred text field showing how far the flight has gone, as a translated word and whole
 * metres. `textFor` builds the string both for the first text and for each later change made
 * through `setDistance`.
 */
#include "app/minigames/corrida/CorridaDistance.h"

#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/utils/T.h"

#include "engine/text/TextField.h"

namespace app {

CorridaDistance::CorridaDistance() {
    setTouchable(false);
    _tf = std::dynamic_pointer_cast<engine::TextField>(
        makeText(WIDTH, HEIGHT, textFor(0), Fonts::simplyfont_title, SIZE, 0xFFFFFF, "corridaDistanceText"));
    // Hung by the middle of its top edge.
    _tf->setPivotX(WIDTH / 2);
    addChild(_tf);
}

std::string CorridaDistance::textFor(int distance) {
    const int metres = static_cast<int>(distance * 0.1);
    return framework::T::instance().trans("DISTANCE") + " : " + std::to_string(metres) + "m";
}

void CorridaDistance::setDistance(int distance) {
    const int metres = static_cast<int>(distance * 0.1);
    // 805 and then 809 units both cut down to 80 m, so the second call leaves the field alone.
    if (metres == _metres && !_tf->text().empty()) return;
    _metres = metres;
    _tf->setText(textFor(distance));
}

const std::string& CorridaDistance::text() const {
    return _tf->text();
}

}  // namespace app
