#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class Image;
}

namespace framework {
class SkeletonClip;
}

namespace app {

/// The savanna's mascot: its dancing clip between the lightning (behind) and its struck picture (in
/// front), both hidden until `strike()`.
class SavannaCharacter : public engine::Sprite {
public:
    /// Raised once the struck mascot has spun away into the sky.
    static constexpr const char* STRIKING_FINISHED = "STRIKING_FINISHED";
    static constexpr double SPIN_DURATION = 1;
    static constexpr float SPIN_RISE_Y = -1500;
    static constexpr float SPIN_DEGREES = 1080;

    SavannaCharacter();
    ~SavannaCharacter() override;

    /// Lightning flickers over the mascot, who then spins away upwards; ends with STRIKING_FINISHED.
    void strike();

    framework::SkeletonClip* clip() const { return _clip.get(); }
    engine::Image* lightning() const { return _lightning.get(); }
    engine::Image* struck() const { return _struck.get(); }
    bool striking() const { return _striking; }

private:
    std::shared_ptr<engine::Image> _lightning;
    std::shared_ptr<framework::SkeletonClip> _clip;
    std::shared_ptr<engine::Image> _struck;
    bool _striking = false;

    void _spin();
};

}  // namespace app
