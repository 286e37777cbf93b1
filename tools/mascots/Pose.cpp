/*
 * Computes where a rig's bones and slots stand at rest or at a moment of an animation. The
 * animated constructor starts from the rest pose, so bones and slots without a timeline keep their
 * rest values, then overwrites the sampled ones. world is derived from local, so computeWorld()
 * has to run again after local changes.
 */
#include "Pose.h"

#include <algorithm>

namespace mascots {

namespace {
double lerp(double a, double b, double u) {
    return a + (b - a) * u;
}

// Index of the last key at or before t, or -1 when t comes before every key.
template <typename Key>
int keyBefore(const std::vector<Key>& keys, double t) {
    // Takes the last match, so of two keys at the same time the later one wins: times 0, 1, 1, 2
    // at t = 1 give index 2. The key after the result is therefore later than t, which keeps the
    // divisions in sample() away from zero.
    int found = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].time <= t) found = static_cast<int>(i);
    }
    return found;
}
}  // namespace

Pose::Pose(const Rig& rig) : local(rig.bones.size()), world(rig.bones.size()), slots(rig.slots.size()) {
    for (size_t i = 0; i < rig.slots.size(); ++i) {
        slots[i] = {rig.slots[i].display, rig.slots[i].visible, rig.slots[i].alpha};
    }
    computeWorld(rig);
}

Pose::Pose(const Rig& rig, const RigAnimation& animation, double t) : Pose(rig) {
    t = std::clamp(t, 0.0, animation.duration);
    for (const auto& [name, keys] : animation.bones) local[rig.boneIndex(name)] = sample(keys, t);
    for (const auto& [name, keys] : animation.slots) slots[rig.slotIndex(name)] = sample(keys, t);
    computeWorld(rig);
}

BoneValues Pose::sample(const std::vector<BoneKey>& keys, double t) {
    const int i = keyBefore(keys, t);
    // keys must not be empty, as the first one is read even when t comes before it.
    const BoneKey& a = keys[std::max(i, 0)];
    if (i < 0 || i + 1 >= static_cast<int>(keys.size())) return {a.x, a.y, a.rotation, a.scaleX, a.scaleY};
    const BoneKey& b = keys[i + 1];
    // The earlier key's easing shapes the segment: keys at 1 and 3 with t = 1.5 pass it 0.25.
    const double u = a.easing.apply((t - a.time) / (b.time - a.time));
    return {lerp(a.x, b.x, u), lerp(a.y, b.y, u), lerp(a.rotation, b.rotation, u),
            lerp(a.scaleX, b.scaleX, u), lerp(a.scaleY, b.scaleY, u)};
}

SlotValues Pose::sample(const std::vector<SlotKey>& keys, double t) {
    const int i = keyBefore(keys, t);
    const SlotKey& a = keys[std::max(i, 0)];
    if (i < 0 || i + 1 >= static_cast<int>(keys.size())) return {a.display, a.visible, a.alpha};
    const SlotKey& b = keys[i + 1];
    // Display and visibility hold until the next key; only alpha is blended.
    return {a.display, a.visible, lerp(a.alpha, b.alpha, a.easing.apply((t - a.time) / (b.time - a.time)))};
}

void Pose::computeWorld(const Rig& rig) {
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const RigBone& bone = rig.bones[i];
        const BoneValues& v = local[i];
        // Reads the parent's matrix from this same pass, so rig.bones must list a parent before
        // its children.
        const Affine parent = bone.parent.empty() ? Affine{} : world[rig.boneIndex(bone.parent)];
        // Read from the right: scale, rotate, move by the rest offset plus the animated one, then
        // follow the parent.
        world[i] = parent * Affine::translation(bone.x + v.x, bone.y + v.y) * Affine::rotation(v.rot) *
                   Affine::scaling(v.sx, v.sy);
    }
}

// Makes the point relative to the bone's rest position before the bone's matrix carries it away.
void Pose::place(int bone, const Rig& rig, double x, double y, double& ox, double& oy) const {
    world[bone].apply(x - rig.bones[bone].worldX, y - rig.bones[bone].worldY, ox, oy);
}

}  // namespace mascots
