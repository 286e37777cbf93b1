/*
 * Shows one word in a centred text field that starts at scale 0, enlarges it with a tween and
 * turns it each frame, both driven by the game clock. The turning begins with construction, while
 * the growth waits for a call to grow().
 */
#include "app/screens/ScreenResultWord.h"

#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/text/TextField.h"

#include <cmath>

namespace app {

ScreenResultWord::ScreenResultWord(const std::string& text, const std::string& name) {
    _field = std::dynamic_pointer_cast<engine::TextField>(
        makeText(FIELD_WIDTH, FIELD_HEIGHT, text, Fonts::simplyfont_title, TEXT_SIZE, 0xFFFFFF, name));
    _field->setAutoScale(true);
    // The word's centre is this object's origin.
    _field->setPosition(static_cast<float>(-framework::half(FIELD_WIDTH)),
                        static_cast<float>(-framework::half(FIELD_HEIGHT)));
    addChild(_field);
    setTouchable(false);
    setScale(0);
    // Bound to this object's lifetime, so the handler cannot run on a word that has gone.
    addEventListener(engine::Event::ENTER_FRAME, [this](engine::Event&) { sway(); }, lifetime());
}

ScreenResultWord::~ScreenResultWord() = default;

void ScreenResultWord::grow(std::function<void()> onGrown) {
    engine::TweenOptions options;
    options.transition = engine::Transitions::EASE_IN_OUT;
    options.scale = 1.0f;
    // Tied to this word: a word disposed meanwhile calls nothing.
    options.onComplete = std::move(onGrown);
    framework::GameClock::get().tween(*this, GROW_DURATION, options);
}

void ScreenResultWord::sway() {
    // The angle comes from the clock's time, not from adding steps, so uneven frames cause no
    // drift: 0.1 rad at t = 0, -0.1 near t = 3.14.
    setRotation(static_cast<float>(std::cos(framework::GameClock::get().elapsedTime()) * SWAY_RADIANS));
}

}  // namespace app
