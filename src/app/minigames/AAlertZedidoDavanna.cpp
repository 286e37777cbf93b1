/*
 * Plays an announcement as a chain on the game clock: the star burst and the text's growth begin
 * together, the end of the growth starts the fade, and the end of the fade calls
 * _onAnimationFinish().
 */
#include "app/minigames/AAlertZedidoDavanna.h"

#include "app/minigames/AlertStars.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/text/TextField.h"

namespace app {

AAlertZedidoDavanna::AAlertZedidoDavanna(std::string text) : _text(std::move(text)) {
    // The stars go in before the text, which animateAlert() adds later, and so lie below it.
    _particles = AlertStars::attach(*this);
}

AAlertZedidoDavanna::~AAlertZedidoDavanna() {
    if (_particles) _particles->dispose();
}

void AAlertZedidoDavanna::animateAlert() {
    _tf = _makeTF(_text);
    addChild(_tf);
    _particles->start(BURST_DURATION);
    auto& clock = framework::GameClock::get();
    clock.tween(*_tf, _growDuration,
                {.transition = engine::Transitions::EASE_IN_OUT, .scale = 1.0f, .onComplete = [this] {
                     // Made only when the growth ends, so the fade needs no delay and
                     // _fadeDuration is read at that moment.
                     framework::GameClock::get().tween(
                         *_tf, _fadeDuration,
                         {.alpha = 0.0f, .onComplete = [this] { _onAnimationFinish(); }});
                 }});
}

void AAlertZedidoDavanna::_onAnimationFinish() {
    engine::Log::info("AAlertZedidoDavanna: " + _text + " finished");
}

}  // namespace app
