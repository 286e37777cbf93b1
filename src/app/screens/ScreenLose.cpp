/*
 * Runs the defeat screen: a word grows over a scrolling background, then the retry and leave
 * buttons fade in. A touch on the background, or the end of the last fade, goes through `_skip()`,
 * which shows both buttons fully and stops listening for such touches. Retry, leave and the back
 * key share the `_chosen` flag, so one choice is sent to the game flow and later ones are ignored.
 */
#include "app/screens/ScreenLose.h"

#include "app/game/GameFlow.h"
#include "app/display/ButtonText.h"
#include "app/display/UiTexture.h"
#include "app/game/GlobalContent.h"
#include "app/screens/ResultBackground.h"
#include "app/screens/ScreenResultWord.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/ScrollingBG.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/render/Texture.h"
#include "engine/input/TouchEvent.h"
#include "framework/utils/StageDescription.h"

namespace app {

namespace {
// Coral, behind the word when the game's atlas is not loaded.
constexpr std::uint32_t FALLBACK_CORAL = 0xFF5E57;
}  // namespace

ScreenLose::ScreenLose() {
    setName("screenLose");
}

ScreenLose::~ScreenLose() = default;

void ScreenLose::initialize() {
    const double W = ::framework::StageDescription::current().width, H = ::framework::StageDescription::current().height;
    auto& t = framework::T::instance();

    _background = makeResultBackground(BACKGROUND, FALLBACK_CORAL);
    // The background takes touches: one shows the buttons at once.
    _background->setTouchable(true);
    addChild(_background);

    const auto x = static_cast<float>(framework::half(W));
    _retry = std::make_shared<ButtonText>(uiTexture(BUTTON_TEXTURE), t.trans(RETRY_KEY));
    _retry->setName("retryButton");
    _retry->centerPivot();
    _retry->setPosition(x, static_cast<float>(0.75 * H));
    _retry->setAlpha(0);
    addChild(_retry);

    _leave = std::make_shared<ButtonText>(uiTexture(BUTTON_TEXTURE), t.trans(LEAVE_KEY));
    _leave->setName("leaveButton");
    _leave->centerPivot();
    // Both pivots are centred, so one button height plus the gap between centres leaves BUTTON_GAP
    // between the edges. With H 1000 and buttons 100 high, retry ends at 800 and leave begins at
    // 800 plus the gap.
    _leave->setPosition(x, static_cast<float>(0.75 * H) + _leave->height() + BUTTON_GAP);
    _leave->setAlpha(0);
    addChild(_leave);

    _word = std::make_shared<ScreenResultWord>(t.trans(WORD_KEY), "loseWord");
    _word->setPosition(x, static_cast<float>(framework::half(H)));
    addChild(_word);

    auto& sound = framework::SoundEngine::instance();
    // Silence comes first, or it would cut off the defeat sound as well.
    sound.stopAllSound(true);
    if (sound.hasSoundRegistered(SOUND)) sound.playSound(SOUND);

    // The fades wait for the word to finish growing; a touch on the background can show the
    // buttons earlier.
    _word->grow([this] { _fadeButtonsIn(); });

    // The buttons take touches from the start, while still transparent.
    _retry->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _onRetry(); }, lifetime());
    _leave->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _onLeave(); }, lifetime());
    _background->addEventListener(
        engine::TouchEvent::TOUCH,
        [this](engine::Event& e) {
            auto& touch = static_cast<engine::TouchEvent&>(e);
            if (touch.getTouch(_background.get(), engine::TouchPhase::Began)) _skip();
        },
        lifetime());
    // The back key leaves like the leave button, but without the `_skip()` afterwards.
    setBackBtnHandler([this] {
        if (_chosen) return;
        _choose();
        dispatchEventWith(GameFlow::BACK_TO_TITLE);
    });
}

// Turns false once `_skip()` has removed the listener, and stays false after `_destroy()` has
// dropped the background.
bool ScreenLose::listensToBackground() const {
    return _background && _background->hasEventListener(engine::TouchEvent::TOUCH);
}

// Both fades are started together and staggered by their delays alone. The end of the leave
// button's fade closes the phase in which a touch can skip.
void ScreenLose::_fadeButtonsIn() {
    auto& clock = framework::GameClock::get();
    engine::TweenOptions retry;
    retry.transition = engine::Transitions::EASE_IN_OUT;
    retry.delay = RETRY_FADE_DELAY;
    retry.alpha = 1.0f;
    clock.tween(*_retry, BUTTON_FADE_DURATION, retry);
    engine::TweenOptions leave;
    leave.transition = engine::Transitions::EASE_IN_OUT;
    leave.delay = LEAVE_FADE_DELAY;
    leave.alpha = 1.0f;
    // Tied to the button, which this screen owns.
    leave.onComplete = [this] { _skip(); };
    clock.tween(*_leave, BUTTON_FADE_DURATION, leave);
}

// May run more than once: by touch, after the fade and after a choice. The null tests cover a call
// after `_destroy()`.
void ScreenLose::_skip() {
    if (_background) _background->removeEventListeners(engine::TouchEvent::TOUCH);
    // A fade under way goes on to 1; one still waiting starts from 1 and changes nothing.
    for (auto* button : {_retry.get(), _leave.get()}) {
        if (!button) continue;
        button->setAlpha(1);
        button->setScale(1);
    }
}

// Must run before the event is dispatched, so that a second choice made during the answer finds
// the flag set. It uses both buttons untested, so they must still exist.
void ScreenLose::_choose() {
    _chosen = true;
    _retry->removeEventListeners(engine::Event::TRIGGERED);
    _leave->removeEventListeners(engine::Event::TRIGGERED);
}

void ScreenLose::_onRetry() {
    if (_chosen) return;
    _choose();
    auto& sound = framework::SoundEngine::instance();
    if (sound.hasSoundRegistered(CLICK_SOUND)) sound.playSound(CLICK_SOUND);
    // The flow may replace this screen while it answers.
    auto self = sharedAs<ScreenLose>();
    dispatchEventWith(GameFlow::RETRY_GAME);
    if (!isDisposed()) _skip();
}

void ScreenLose::_onLeave() {
    if (_chosen) return;
    _choose();
    // The same hold as for retry: the answer may dispose of this screen, and then the buttons are
    // left alone.
    auto self = sharedAs<ScreenLose>();
    dispatchEventWith(GameFlow::BACK_TO_TITLE);
    if (!isDisposed()) _skip();
}

void ScreenLose::_destroy() {
    // The listener goes while the background is still held; the base class cleans up last, after
    // this screen's own references are gone.
    if (_background) _background->removeEventListeners(engine::TouchEvent::TOUCH);
    _background.reset();
    _retry.reset();
    _leave.reset();
    _word.reset();
    framework::KelvoScreen::_destroy();
}

}  // namespace app
