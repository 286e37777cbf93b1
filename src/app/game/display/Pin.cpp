/*
 * Builds a map pin from a picture and its shadow, which slide in along different axes and meet at
 * the sprite's origin. Only the two child images are animated, so the sprite's own position, the
 * marked point, can be set independently of a running drop or lift. Each fade first cancels the
 * tweens of both images, then starts a new pair with equal delay and duration; the end of the
 * pin's tween raises the event.
 */
#include "app/game/display/Pin.h"

#include "app/display/UiTexture.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"

namespace app {

namespace {

// The point an image marks is its bottom-right corner.
std::shared_ptr<engine::Image> markingImage(const std::string& texture) {
    auto image = std::make_shared<engine::Image>(uiTexture(texture));
    // With the pivot at the full size, a 40 by 60 image placed at (0,0) covers x from -40 to 0 and
    // y from -60 to 0.
    image->setPivotX(image->width());
    image->setPivotY(image->height());
    image->setTouchable(false);
    return image;
}

}  // namespace

Pin::Pin(std::string kind) : _kind(std::move(kind)) {
    setName(_kind == GUESS ? GUESS_NAME : ANSWER_NAME);
    setTouchable(false);
    _shadow = markingImage(SHADOW_TEXTURE);
    _pin = markingImage(_kind == GUESS ? GUESS_TEXTURE : ANSWER_TEXTURE);
    // Added first so that the shadow lies beneath the pin.
    addChild(_shadow);
    addChild(_pin);
    addEventListener(engine::Event::ADDED_TO_STAGE, [this](engine::Event& e) {
        // Only the pin's own arrival counts, not an event aimed at another object.
        if (e.target() == this) _pinned = true;
    }, lifetime());
    addEventListener(engine::Event::REMOVED_FROM_STAGE, [this](engine::Event& e) {
        if (e.target() == this) _pinned = false;
    }, lifetime());
}

Pin::~Pin() = default;

// Without this, an unfinished lift would go on pulling the same images while a new drop moves
// them.
void Pin::_stopMoves() {
    auto& clock = framework::GameClock::get();
    // Tweens are found by the display object they animate.
    clock.removeTweens(static_cast<const engine::DisplayObject*>(_pin.get()));
    clock.removeTweens(static_cast<const engine::DisplayObject*>(_shadow.get()));
}

void Pin::fadeIn(bool firstPin) {
    _stopMoves();
    auto& clock = framework::GameClock::get();
    const double delay = firstPin ? 0 : SECOND_PIN_DELAY;
    // The start state is set at once, not after the delay, so a waiting second pin stays
    // invisible. It starts at 0.2 s and lands at 0.4 s.
    _pin->setAlpha(0);
    _pin->setPosition(0, -DROP_DISTANCE);
    _shadow->setAlpha(0);
    _shadow->setPosition(-DROP_DISTANCE, 0);
    clock.tween(
        *_shadow, FADE_OUT_DURATION,
        {.transition = engine::Transitions::EASE_OUT_BOUNCE, .delay = delay, .x = 0.0f, .alpha = 1.0f});
    clock.tween(*_pin, FADE_OUT_DURATION,
                {.transition = engine::Transitions::EASE_OUT_BOUNCE,
                 .delay = delay,
                 .y = 0.0f,
                 .alpha = 1.0f,
                 .onComplete = [this] { dispatchEventWith(PINNED); }});
}

// Sets no start state: the lift begins wherever the images are, so a drop interrupted at y = -30
// rises from there without a jump.
void Pin::fadeOut(bool firstPin) {
    _stopMoves();
    auto& clock = framework::GameClock::get();
    const double delay = firstPin ? 0 : SECOND_PIN_DELAY;
    clock.tween(
        *_shadow, FADE_OUT_DURATION,
        {.transition = engine::Transitions::EASE_IN, .delay = delay, .x = -DROP_DISTANCE, .alpha = 0.0f});
    clock.tween(*_pin, FADE_OUT_DURATION,
                {.transition = engine::Transitions::EASE_IN,
                 .delay = delay,
                 .y = -DROP_DISTANCE,
                 .alpha = 0.0f,
                 .onComplete = [this] { dispatchEventWith(UNPINNED); }});
}

}  // namespace app
