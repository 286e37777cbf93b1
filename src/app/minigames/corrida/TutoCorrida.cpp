/*
 * Shows a pulsing slide hint with a word above its picture. It fades in when built, and `_fadeOut`
 * is reached either from the timed call or from `forcedFadeOut`, whichever comes first. Separate
 * lifetimes let the timed call and the frame listener be cancelled independently.
 */
#include "app/minigames/corrida/TutoCorrida.h"

#include "app/display/UiTexture.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/text/TextField.h"

#include <cmath>

namespace app {

TutoCorrida::TutoCorrida() {
    setTouchable(false);
    setName("tutoCorrida");
    _image = std::make_shared<engine::Image>(uiTexture("tuto_slide"));
    _image->setPivotX(_image->width() / 2);
    _image->setPivotY(_image->height() / 2);
    addChild(_image);
    // The picture's pivot is its centre, so its top left corner lies at minus half its size; the
    // text is placed from that corner.
    const float left = -_image->width() / 2;
    const float top = -_image->height() / 2;
    _tf = std::dynamic_pointer_cast<engine::TextField>(
        makeText(_image->width(), TEXT_HEIGHT, framework::T::instance().trans("SLIDE"),
                 Fonts::simplyfont_title, TEXT_SIZE, 0xFFFFFF, "tutoCorridaText"));
    _tf->setPosition(left, top - TEXT_ABOVE);
    addChild(_tf);

    auto& clock = framework::GameClock::get();
    setAlpha(0);
    clock.tween(*this, FADE_DURATION, {.alpha = 1.0f});
    clock.delayCall([this] { _fadeOut(); }, SHOW_DURATION, _pending.token());
    addEventListener(
        engine::Event::ENTER_FRAME,
        [this](engine::Event&) {
            if (!_pulsing) return;
            const double t = framework::GameClock::get().elapsedTime();
            // The cosine runs from -1 to 1, so the scale swings between 0.95 and 1.05.
            setScale(static_cast<float>(1 + std::cos(10 * t) * 0.05));
        },
        _pulse.token());
}

void TutoCorrida::dispose() {
    // Its timed fade and its pulse end with it.
    _pending.end();
    _pulse.end();
    engine::Sprite::dispose();
}

void TutoCorrida::forcedFadeOut() {
    // Cancelled first, so the timed call does not come later.
    _pending.end();
    _fadeOut();
}

void TutoCorrida::_fadeOut() {
    // A second request must not start another fade over the running one.
    if (_fadingOut) return;
    _fadingOut = true;
    _pulsing = false;
    _pulse.end();
    framework::GameClock::get().tween(*this, FADE_DURATION, {.alpha = 0.0f});
}

}  // namespace app
