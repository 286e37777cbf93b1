#include "app/minigames/AAlertBlimboBaseball.h"

#include "app/minigames/AlertStars.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/text/TextField.h"

namespace app {

AAlertBlimboBaseball::AAlertBlimboBaseball(std::string text) : _text(std::move(text)) {
    _particles = AlertStars::attach(*this);
}

AAlertBlimboBaseball::~AAlertBlimboBaseball() {
    // An alert dropped without being disposed still takes its stars off the game clock.
    if (_particles) _particles->dispose();
}

void AAlertBlimboBaseball::animateAlert() {
    _tf = _makeTF(_text);
    addChild(_tf);
    framework::GameClock::get().delayCall([this] { _grow(); }, START_DELAY, lifetime());
}

void AAlertBlimboBaseball::_grow() {
    _particles->start(BURST_DURATION);
    auto& clock = framework::GameClock::get();
    clock.tween(*_tf, GROW_DURATION, {.transition = engine::Transitions::EASE_IN_OUT, .scale = 1.0f});
    // The fade starts with the growth, delayed to its end.
    clock.tween(*_tf, FADE_DURATION,
                {.delay = GROW_DURATION, .alpha = 0.0f, .onComplete = [this] { _onAnimationFinish(); }});
}

void AAlertBlimboBaseball::_onAnimationFinish() {
    engine::Log::info("AAlertBlimboBaseball: " + _text + " finished");
}

}  // namespace app
