/*
 * Runs a rain particle system on the game clock from construction on. Leaving the stage takes it
 * off that clock, and destruction does so again before disposing of it.
 */
#include "app/minigames/savanna/SavannaRain.h"

#include "app/display/ParticlesAssets.h"

#include "framework/display/GameClock.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/particles/ParticleSystem.h"

namespace app {

SavannaRain::SavannaRain() {
    setTouchable(false);
    setName("savannaRain");
    _rain = ParticlesAssets::createRain();
    // Half the stage width in whole units: 1025 gives 512.
    _rain->setEmitterX(
        static_cast<float>(static_cast<int>(framework::StageDescription::current().width) >> 1));
    addChild(_rain);
    framework::GameClock::get().add(_rain);
    _rain->start();
    engine::ParticleSystem* system = _rain.get();
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE,
        [this, system](engine::Event& e) {
            // An event with another target leaves the rain running.
            if (e.target() != this) return;
            framework::GameClock::get().remove(system);
        },
        lifetime());
}

SavannaRain::~SavannaRain() {
    if (_rain) {
        // Off the clock first, so that the clock does not keep a disposed system.
        framework::GameClock::get().remove(_rain.get());
        _rain->dispose();
    }
}

}  // namespace app
