/*
 * Assembles the win screen in initialize(), then lets three things run side by side: the word's
 * growth followed by the button's fade on the game clock, star bursts set off by a separate timer,
 * and the wait for the player. The button and the back key both end in _leave(), which raises
 * BACK_TO_TITLE once. _destroy() stops the timer and takes the stars off the clock before the
 * members are let go.
 */
#include "app/screens/ScreenWin.h"

#include "app/game/GameFlow.h"
#include "app/display/ButtonTitle.h"
#include "app/display/ParticlesAssets.h"
#include "app/game/GlobalContent.h"
#include "app/game/achievements/AchievementsManager.h"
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
#include "engine/core/Rng.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/runtime/Timer.h"
#include "framework/utils/StageDescription.h"

namespace app {

namespace {
// Sky blue, behind the word when the game's atlas is not loaded.
constexpr std::uint32_t FALLBACK_SKY = 0x43B3F0;
}  // namespace

ScreenWin::ScreenWin() {
    setName("screenWin");
}

ScreenWin::~ScreenWin() = default;

void ScreenWin::initialize() {
    const double W = ::framework::StageDescription::current().width, H = ::framework::StageDescription::current().height;
    auto& t = framework::T::instance();

    _background = makeResultBackground(BACKGROUND, FALLBACK_SKY);
    addChild(_background);

    _button = std::make_shared<ButtonTitle>(t.trans(BUTTON_KEY));
    _button->setName("replayButton");
    _button->centerPivot();
    // With a stage 800 high and a button 60 high, y is 600 + 60 + 10 = 670.
    _button->setPosition(static_cast<float>(framework::half(W)),
                         static_cast<float>(0.75 * H) + _button->height() + BUTTON_GAP);
    _button->setAlpha(0);
    addChild(_button);

    _word = std::make_shared<ScreenResultWord>(t.trans(WORD_KEY), "winWord");
    _word->setPosition(static_cast<float>(framework::half(W)), static_cast<float>(framework::half(H)));
    addChild(_word);

    _stars = ParticlesAssets::createStar();
    _stars->setName("winStars");
    addChild(_stars);

    if (AchievementsManager::hasInstance()) {
        // The value is added before the check, so this win already counts in it.
        AchievementsManager::instance().addValue({ACHIEVEMENT_PROPERTY}, 1);
        AchievementsManager::instance().checkAchievements(GlobalContent::currentMode);
    }

    auto& sound = framework::SoundEngine::instance();
    // Silence comes first: called after playSound, it would cut off the win sound as well.
    sound.stopAllSound(true);
    if (sound.hasSoundRegistered(SOUND)) sound.playSound(SOUND);

    // The word grows; the button fades in a while after.
    _word->grow([this] {
        // Runs once the word is full size, 2 s in. The fade then waits 1.5 s and takes 0.7 s, so
        // the button is opaque about 4.2 s after the start.
        engine::TweenOptions fade;
        fade.transition = engine::Transitions::EASE_IN_OUT;
        fade.delay = BUTTON_FADE_DELAY;
        fade.alpha = 1.0f;
        framework::GameClock::get().tween(*_button, BUTTON_FADE_DURATION, fade);
    });

    // A burst of stars now and every second somewhere else, on a clock of the platform.
    framework::GameClock::get().add(_stars);
    _stars->setEmitterX(static_cast<float>(engine::Rng::random() * W));
    _stars->setEmitterY(static_cast<float>(engine::Rng::random() * H));
    _stars->start(STARS_BURST);
    // The count of 0 sets no limit: the timer goes on until _destroy() stops it.
    _timer = std::make_shared<engine::Timer>(STARS_INTERVAL_MS, 0);
    _timer->addEventListener(
        engine::Event::TIMER, [this](engine::Event&) { _burst(); }, lifetime());
    _timer->start();

    // The button takes touches from the start, while still transparent.
    _button->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _leave(); }, lifetime());
    setBackBtnHandler([this] { _leave(); });
}

void ScreenWin::_burst() {
    // The timer and the particles run on different clocks, so an earlier burst may still be
    // emitting; it is ended before the emitter moves.
    _stars->stop();
    _stars->setEmitterX(static_cast<float>(engine::Rng::random() * ::framework::StageDescription::current().width));
    _stars->setEmitterY(static_cast<float>(engine::Rng::random() * ::framework::StageDescription::current().height));
    _stars->start(STARS_BURST);
}

void ScreenWin::_leave() {
    // A tap and the back key can both arrive; only the first plays the click and raises the event.
    if (_left) return;
    _left = true;
    auto& sound = framework::SoundEngine::instance();
    if (sound.hasSoundRegistered(CLICK_SOUND)) sound.playSound(CLICK_SOUND);
    dispatchEventWith(GameFlow::BACK_TO_TITLE);
}

void ScreenWin::_destroy() {
    // The timer goes first because its handler uses _stars, which is reset just below.
    if (_timer) {
        _timer->removeEventListeners(engine::Event::TIMER);
        _timer->stop();
        _timer.reset();
    }
    if (_stars) {
        // initialize() gave the stars to the game clock, so they must be taken off it as well as
        // released here.
        framework::GameClock::get().remove(_stars.get());
        _stars.reset();
    }
    _background.reset();
    _button.reset();
    _word.reset();
    framework::KelvoScreen::_destroy();
}

}  // namespace app
