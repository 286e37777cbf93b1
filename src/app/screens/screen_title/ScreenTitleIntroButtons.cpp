/*
 * Runs the title's two buttons from first pulse to final choice. Each frame pulse() rescales Play
 * from the game clock, while _onTouch() filters the touches and hands the chosen button to
 * _onButton(). That one locks the group, fades it on the same clock and reports the stored name
 * when the fade ends, so the listener hears of the choice only after the buttons are gone from
 * view.
 */
#include "app/screens/screen_title/ScreenTitleIntroButtons.h"

#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/screens/screen_title/ScreenTitleIntroButton.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/utils/T.h"

#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Log.h"
#include "engine/input/TouchEvent.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"
#include "engine/ui/DefaultButton.h"

#include <cmath>

namespace app {

ScreenTitleIntroButtons::ScreenTitleIntroButtons() {
    setName("introButtons");
    _play = std::make_shared<ScreenTitleIntroButton>(uiTexture(PLAY_TEXTURE), BUTTON_PLAY);
    _play->setPosition(0, PLAY_Y);
    _buttons.push_back(_play);
    addChild(_play);
    // Space and Enter press Play.
    engine::DefaultButton::set(_play);

    // The globe opens the atlas; its name under it, part of the button.
    _atlas = std::make_shared<ScreenTitleIntroButton>(uiTexture(ATLAS_TEXTURE), BUTTON_ATLAS);
    _atlas->setPosition(0, ATLAS_Y);
    // Read before the label becomes a child, which could widen the button.
    const float side = _atlas->width();
    auto label = makeText(side * 2, ATLAS_LABEL_SIZE * 1.3f, framework::T::instance().trans("ATLAS"),
                          Fonts::simplyfont_title, ATLAS_LABEL_SIZE, 0xFFFFFF, "atlasLabel");
    if (auto* field = dynamic_cast<engine::TextField*>(label.get())) field->setAutoScale(true);
    // The label is twice as wide as the globe and centred on its pivot: with a side of 100 the
    // pivot is at 50 and the label runs from -50 to 150. It starts 8 units above the button's
    // bottom edge.
    label->setPosition(_atlas->pivotX() - side, _atlas->height() - 8);
    _atlas->addChild(label);
    _buttons.push_back(_atlas);
    addChild(_atlas);

    addEventListener(
        engine::Event::ENTER_FRAME, [this](engine::Event&) { pulse(); }, lifetime());
    addEventListener(
        engine::TouchEvent::TOUCH,
        [this](engine::Event& e) { _onTouch(static_cast<engine::TouchEvent&>(e)); }, lifetime());
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE, [this](engine::Event&) { removeEventListeners(); }, lifetime());
}

ScreenTitleIntroButtons::~ScreenTitleIntroButtons() = default;

void ScreenTitleIntroButtons::pulse() {
    const double now = GameContext::gameClock().elapsedTime();
    // A negative value means no frame has run yet. The start is rounded down, so a first frame at
    // 12.7 begins at phase 0.7 and scale 1 + sin(1.4) x 0.05, about 1.049. The scale stays between
    // 0.95 and 1.05.
    if (_firstFrameTime < 0) _firstFrameTime = std::floor(now);
    const auto scale =
        static_cast<float>(1 + std::sin((now - _firstFrameTime) * PULSE_SPEED) * PULSE_AMPLITUDE);
    _play->setScale(scale);
}

void ScreenTitleIntroButtons::_onTouch(engine::TouchEvent& e) {
    if (_locked) return;
    // Two fingers lifted at once (anywhere) are not a choice: the player touches again.
    const auto ended = e.getTouches(nullptr, engine::TouchPhase::Ended);
    if (ended.size() != 1 || !ended.front().isTouching(this)) return;
    const engine::Touch& touch = ended.front();
    for (const auto& button : _buttons) {
        if (!touch.isTouching(button.get())) continue;
        const engine::Rectangle bounds = button->getBounds(nullptr);
        if (!bounds.contains({touch.globalX, touch.globalY})) return;  // slid off the button
        _onButton(*button);
        return;
    }
}

void ScreenTitleIntroButtons::_onButton(ScreenTitleIntroButton& button) {
    // Last child means drawn on top of the other button.
    setChildIndex(&button, numChildren() - 1);
    _lastTouched = button.name();
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(BUTTON_SOUND)) sound.playSound(BUTTON_SOUND);
    engine::Log::info(_lastTouched);

    if (_lastTouched == BUTTON_PLAY || _lastTouched == BUTTON_ATLAS) {
        // Locked before the fade starts, so a second touch can neither start another fade nor
        // change _lastTouched, which the callback reads when the fade ends.
        _locked = true;
        for (const auto& b : _buttons) b->setTouchable(false);
        engine::TweenOptions options;
        options.alpha = 0.0f;
        options.onComplete = [this] { dispatchEventWith(BUTTON_TOUCHED, false, _lastTouched); };
        GameContext::gameClock().tween(*this, FADE_OUT_DURATION, options);
    }
}

}  // namespace app
