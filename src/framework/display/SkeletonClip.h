#pragma once

#include "framework/utils/IPausableElement.h"

#include "engine/display/Sprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AnimationController;
class Armature;
class SkeletonFactory;
}  // namespace engine

namespace framework {

/// A character of the skeletal runtime built from a packed skeleton file. It is
/// empty until decoding ends (at a later frame); then it shows the armature,
/// plays its default animation, and advances it through the runtime's shared
/// clock by real elapsed time. Leaving the stage frees everything: a removed clip
/// cannot be shown again.
class SkeletonClip : public engine::Sprite, public IPausableElement {
public:
    /// Starts decoding `packedData` at once; `scaleFactor` is the texture scale
    /// the file was drawn at (the clip is shown at 1 / scaleFactor).
    SkeletonClip(std::vector<std::uint8_t> packedData, std::string armatureName, double scaleFactor);
    ~SkeletonClip() override;

    /// Plays a named animation of the armature (nothing before it is built).
    void playAnimation(const std::string& state);
    /// Plays `state` until the end of its first loop, then the idle animation.
    /// Ignored while the armature is not built; a second call before that end
    /// does not add a second wait.
    void playOnceAndGoToIdle(const std::string& state);

    void pause() override;
    void resume() override;

    const std::string& idleState() const { return _idleState; }
    void setIdleState(std::string state) { _idleState = std::move(state); }
    /// The armature's animation controller, or null until it is built.
    engine::AnimationController* armature() const;
    /// The built character (null until decoding ends and after removal).
    const std::shared_ptr<engine::Armature>& armatureObject() const { return _armature; }
    bool isBuilt() const { return _armature != nullptr; }
    bool isReleased() const { return _released; }
    const std::string& armatureName() const { return _armatureName; }

    void dispose() override;

private:
    std::unique_ptr<engine::SkeletonFactory> _factory;
    std::shared_ptr<engine::Armature> _armature;
    std::string _armatureName;
    std::string _idleState;
    double _scaleFactor;
    bool _waitingForLoop = false;
    bool _released = false;
    // The armature's loop listener and the frame listener, ended when the clip is released.
    engine::Lifetime _armatureListeners;

    void _onDecoded(bool ok);
    void _onLoopComplete();
    void _release();
};

}  // namespace framework
