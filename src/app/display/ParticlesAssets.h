#pragma once

#include <memory>
#include <string>

namespace engine {
class ParticleSystem;
class Texture;
}  // namespace engine

namespace app {

class EmbeddedData;

/// The particle designs compiled into the game: each an emitter description with the picture of
/// one particle. Users build a system, add it to the game clock and take it off that clock (dispose)
/// when it leaves the stage.
class ParticlesAssets {
public:
    /// The burst of golden stars (start alert, win screen, evolving mascot, minigame alerts).
    static constexpr const char* StarConfig = "particles/star.pex";
    static constexpr const char* StarParticle = "particles/star.png";
    /// The rain of the savanna minigame.
    static constexpr const char* RainConfig = "particles/rain.pex";
    static constexpr const char* RainParticle = "particles/rain.png";

    /// A new, stopped particle system of the star design, read from the built-in data set.
    static std::shared_ptr<engine::ParticleSystem> createStar();
    /// A new, stopped particle system of the rain design.
    static std::shared_ptr<engine::ParticleSystem> createRain();

    /// A system from any design of a data set. A design that cannot be read is logged (naming the
    /// entry) and gives a system that emits nothing, so a damaged design never stops a screen.
    static std::shared_ptr<engine::ParticleSystem> create(const EmbeddedData& data, const std::string& config,
                                                          const std::string& particle);
};

}  // namespace app
