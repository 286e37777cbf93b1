/*
 * Recomputes the button's scale from the game clock on every frame instead of running a tween, so
 * the breath depends on the clock's time and not on the frame rate.
 */
#include "app/screens/screen_worldmap/ScreenWorldMapPlayButton.h"

#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"

#include <cmath>

namespace app {

ScreenWorldMapPlayButton::ScreenWorldMapPlayButton() : ButtonTitle(framework::T::instance().trans(TEXT_KEY)) {
    addEventListener(engine::Event::ENTER_FRAME, [this](engine::Event&) { pulse(); }, lifetime());
}

ScreenWorldMapPlayButton::~ScreenWorldMapPlayButton() = default;

void ScreenWorldMapPlayButton::changeText(const std::string& text) {
    setLabel(makeText(image()->quadWidth(), image()->quadHeight(), text, Fonts::simplyfont_title,
                      DEFAULT_TEXT_SIZE, 0xFFFFFF, "label"));
}

void ScreenWorldMapPlayButton::pulse() {
    const double t = framework::GameClock::get().elapsedTime();
    // The scale swings between 0.95 and 1.05, one breath taking about 3.14 seconds. It overwrites
    // any scale set elsewhere.
    setScale(static_cast<float>(1 + std::sin(PULSE_SPEED * t) * PULSE_AMPLITUDE));
}

}  // namespace app
