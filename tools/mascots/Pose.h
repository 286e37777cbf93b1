#pragma once

#include <vector>

#include "Affine.h"
#include "Rig.h"

namespace mascots {

/// A bone's animated values, relative to its rest pose.
struct BoneValues {
    double x = 0, y = 0, rot = 0, sx = 1, sy = 1;
};

struct SlotValues {
    int display = 0;  ///< -1 for none
    bool visible = true;
    double alpha = 1;

    bool shown() const { return display >= 0 && visible && alpha > 0; }
};

/// The state of every bone and slot of a rig at one time of one animation.
class Pose {
public:
    /// The rest pose (no animation).
    explicit Pose(const Rig& rig);
    /// The pose `t` seconds into `animation`; t is clamped to the animation.
    Pose(const Rig& rig, const RigAnimation& animation, double t);

    std::vector<BoneValues> local;  ///< per bone, relative to rest
    std::vector<Affine> world;      ///< per bone: bone space -> character space
    std::vector<SlotValues> slots;

    /// Where a point given in character space at rest goes in this pose, carried by `bone`.
    void place(int bone, const Rig& rig, double x, double y, double& ox, double& oy) const;

    /// One channel of a timeline at time t: keys hold before the first and after the last.
    static BoneValues sample(const std::vector<BoneKey>& keys, double t);
    static SlotValues sample(const std::vector<SlotKey>& keys, double t);

private:
    void computeWorld(const Rig& rig);
};

}  // namespace mascots
