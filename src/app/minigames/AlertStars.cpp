/*
 * Adds a star particle system to an alert and lets the game clock drive it until the alert leaves
 * the stage.
 */
#include "app/minigames/AlertStars.h"

#include "app/display/ParticlesAssets.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Sprite.h"
#include "engine/particles/ParticleSystem.h"

namespace app {

std::shared_ptr<engine::ParticleSystem> AlertStars::attach(engine::Sprite& alert) {
    auto stars = ParticlesAssets::createStar();
    const auto& stage = framework::StageDescription::current();
    // The position is in the alert's own coordinates, so it is the middle of the stage while the
    // alert lies unscaled at the stage's origin.
    stars->setPosition(static_cast<float>(framework::half(stage.width)),
                       static_cast<float>(framework::half(stage.height)));
    alert.addChild(stars);
    framework::GameClock::get().add(stars);
    // The listener takes plain pointers and so keeps neither object alive; a shared pointer to the
    // alert would tie it to its own listener.
    engine::Sprite* owner = &alert;
    engine::ParticleSystem* system = stars.get();
    alert.addEventListener(
        engine::Event::REMOVED_FROM_STAGE,
        [owner, system](engine::Event& e) {
            if (e.target() == owner) framework::GameClock::get().remove(system);
        },
        alert.lifetime());
    return stars;
}

}  // namespace app
