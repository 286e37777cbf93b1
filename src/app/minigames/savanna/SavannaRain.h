#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class ParticleSystem;
}

namespace app {

/// The rain of a won savanna game, falling across the stage on the game clock until it leaves the
/// stage.
class SavannaRain : public engine::Sprite {
public:
    SavannaRain();
    ~SavannaRain() override;

    engine::ParticleSystem* particles() const { return _rain.get(); }

private:
    std::shared_ptr<engine::ParticleSystem> _rain;
};

}  // namespace app
