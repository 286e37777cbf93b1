#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Matrix.h"
#include "engine/skeleton/AnimationController.h"

namespace engine {

class ArmatureDisplay;
class Texture;

/// One character built by a SkeletonFactory: bones, slots showing part pictures, and an animation
/// controller. Dispatches AnimationController::LOOP_COMPLETE and COMPLETE. Advance it with a clock
/// (the shared SkeletonWorldClock, or any AnimationClock).
class Armature : public EventDispatcher, public IAnimatable {
public:
    Armature(std::shared_ptr<const SkeletonData> skeleton, const ArmatureData& data,
             std::map<std::string, std::shared_ptr<Texture>> parts);
    ~Armature() override;

    const std::string& name() const { return _data.name; }
    AnimationController& animation() { return _animation; }
    const AnimationController& animation() const { return _animation; }
    /// What to add to the display tree.
    const std::shared_ptr<ArmatureDisplay>& display() const { return _display; }

    void advanceTime(double seconds) override;
    /// A disposed armature is done: its clock lets it go.
    bool isFinished() const override { return _disposed; }
    /// A pose that differs from the one shown asks for the redraw (ArmatureDisplay::setQuads).
    bool redrawsWhenAdvanced() const override { return false; }
    /// Recomputes the pose and the display without moving time.
    void updatePose();
    /// World transform of a bone (in the display's local units), or nullptr for an unknown name.
    const Matrix* boneMatrix(const std::string& boneName) const;

    /// Releases the display, the textures and the listeners; the armature stops advancing.
    void dispose();
    bool isDisposed() const { return _disposed; }

private:
    std::shared_ptr<const SkeletonData> _skeleton;
    const ArmatureData& _data;
    std::map<std::string, std::shared_ptr<Texture>> _parts;
    AnimationController _animation;
    std::shared_ptr<ArmatureDisplay> _display;
    std::vector<BoneTransform> _bones;
    std::vector<SlotPose> _slots;
    std::vector<Matrix> _world;
    bool _disposed = false;
};

}  // namespace engine
