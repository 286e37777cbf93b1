/*
 * Builds a badge image with a text box of the same size over it, and moves the two as one sprite
 * on the game clock. fadeIn grows it to the scale it has when called, so the scale must be set
 * first. fadeOut starts a single flight, and two flags remember that it is under way and whether
 * the badge removes itself at the end.
 */
#include "app/game/ui/Combo.h"

#include "app/display/UiTexture.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/display/Image.h"
#include "engine/display/Texture.h"
#include "engine/text/TextField.h"

namespace app {

namespace {
// The text's pivot height, as a part of its box: the letters' visual middle sits a little above the
// box's middle.
constexpr float TEXT_PIVOT_Y = 0.45f;
}  // namespace

Combo::Combo(const std::string& text) {
    setName("combo");
    setTouchable(false);
    _badge = std::make_shared<engine::Image>(uiTexture(TEXTURE));
    addChild(_badge);
    const float w = _badge->width(), h = _badge->height();
    _tf = std::dynamic_pointer_cast<engine::TextField>(
        makeText(w, h, text, Fonts::simplyfont_title, TEXT_SIZE, TEXT_COLOR, "comboText"));
    _tf->setAutoScale(true);
    _tf->setPivotX(w / 2);
    _tf->setPivotY(h * TEXT_PIVOT_Y);
    _tf->setPosition(w / 2, h / 2);
    addChild(_tf);
    setPivotX(w / 2);
    setPivotY(h / 2);
}

Combo::~Combo() = default;

void Combo::fadeIn(bool fadeOutAfterwards) {
    auto& clock = framework::GameClock::get();
    // The current scale is the target of the pop and also shortens it: at 0.5 it lasts 500 / 1000
    // * 0.5 = 0.25 s. Only the horizontal scale is read, and it is used for both directions.
    const float s = scaleX();
    const double time = FADE_IN_DURATION / 1000.0 * s;
    setScale(0);
    clock.tween(*this, time, {.transition = engine::Transitions::EASE_OUT_ELASTIC, .scaleX = s});
    clock.tween(*this, time,
                {.transition = engine::Transitions::EASE_OUT_ELASTIC, .delay = 0.1, .scaleY = s});
    // The 2 s count from this call, so they include the pop.
    if (fadeOutAfterwards) clock.delayCall([this] { fadeOut(); }, STAY_DURATION, lifetime());
}

void Combo::fadeOut(bool removeAfterwards) {
    // Comes before the early return so that a later call can still add the removal to a flight
    // under way; no call can take it back.
    _removeAfterFadeOut = _removeAfterFadeOut || removeAfterwards;
    if (_fadingOut) return;
    _fadingOut = true;
    framework::GameClock::get().tween(
        *this, FADE_OUT_DURATION / 1000.0,
        {.transition = engine::Transitions::EASE_IN_BACK, .y = y() - FADE_OUT_DISTANCE, .onComplete = [this] {
             // A listener may drop the badge's last owner.
             auto self = sharedAs<Combo>();
             dispatchEventWith(FADE_OUT_COMPLETE);
             // The flag is read after the event, so a listener can still ask for the removal by
             // calling fadeOut(true). A badge that a listener has already disposed is left alone.
             if (_removeAfterFadeOut && !isDisposed()) removeFromParent(true);
         }});
}

}  // namespace app
