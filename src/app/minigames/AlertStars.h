#pragma once

#include <memory>

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine

namespace app {

/// The burst of stars of the minigames' announcements.
class AlertStars {
public:
    AlertStars() = delete;
    /// A stopped star system at the stage's centre, added to `alert` and to the game clock; it leaves
    /// the game clock when the alert leaves the stage.
    static std::shared_ptr<engine::ParticleSystem> attach(engine::Sprite& alert);
};

}  // namespace app
