/*
 * Plays the opening of a level as a chain of tweens on the game clock. The constructor readies the
 * stars and plays the sound; animateAlert grows and fades the first text, and the end of its
 * growth calls _showGo, which does the same for the second text and then raises INTRO_FINISH. Both
 * texts share one particle system, started again for each burst.
 */
#include "app/game/ui/AlertGameIntro.h"

#include "app/display/ParticlesAssets.h"
#include "app/game/GlobalContent.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/text/TextField.h"

namespace app {

AlertGameIntro::AlertGameIntro() {
    setName("alertGameIntro");
    _particles = ParticlesAssets::createStar();
    _particles->setPosition(static_cast<float>(framework::half(GlobalContent::STAGE_WIDTH)),
                            static_cast<float>(framework::half(GlobalContent::STAGE_HEIGHT)));
    addChild(_particles);
    // The clock is given the stars here, before the alert has reached the stage, so they must be
    // taken off it again on both ways out: leaving the stage and destruction.
    framework::GameClock::get().add(_particles);
    // Off the stage, the stars stop moving for good.
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE,
        [this](engine::Event& e) {
            // Acts on the alert's own removal only, not on an event that started at another
            // object.
            if (e.target() == this) framework::GameClock::get().remove(_particles.get());
        },
        lifetime());
    framework::SoundEngine::instance().playSound(SOUND);
}

AlertGameIntro::~AlertGameIntro() {
    // An alert dropped without being disposed still takes its stars off the game clock.
    if (_particles) _particles->dispose();
}

void AlertGameIntro::animateAlert() {
    auto ready = _makeTF(framework::T::instance().trans("READY"));
    ready->setName("alertReady");
    addChild(ready);
    _particles->start(READY_BURST);
    auto& clock = framework::GameClock::get();
    // _showGo runs at 0.7 s, just as the first text begins to fade, so the two texts overlap for
    // 0.2 s.
    clock.tween(
        *ready, GROW_DURATION,
        {.transition = engine::Transitions::EASE_IN_OUT, .scale = 1.0f, .onComplete = [this] { _showGo(); }});
    // A second tween on the same text, held back until the growth is over: the fade runs from 0.7
    // s to 0.9 s.
    clock.tween(*ready, FADE_DURATION, {.delay = GROW_DURATION, .alpha = 0.0f});
}

void AlertGameIntro::_showGo() {
    auto go = _makeTF(framework::T::instance().trans("GO"));
    go->setName("alertGo");
    addChild(go);
    _particles->start(GO_BURST);
    auto& clock = framework::GameClock::get();
    // The callback keeps a plain pointer, so it does not own the text, which lives on as a child
    // of the alert.
    engine::TextField* field = go.get();
    clock.tween(*go, GROW_DURATION,
                {.scale = 1.0f, .onComplete = [this, field] {
                     // Booked only once the text is full size. Its end closes the chain at 0.7 +
                     // 0.7 + 0.2 = 1.6 s.
                     framework::GameClock::get().tween(
                         *field, FADE_DURATION,
                         {.transition = engine::Transitions::EASE_IN_OUT,
                          .alpha = 0.0f,
                          .onComplete = [this] { dispatchEventWith(INTRO_FINISH, true); }});
                 }});
}

}  // namespace app
