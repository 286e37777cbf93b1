/*
 * Turns the controller's pose into textured quads for the display. advanceTime() moves the
 * animation, calls updatePose(), and only then dispatches the collected events. updatePose()
 * samples local bone transforms, chains them into _world, places each visible slot's picture on
 * its bone, and hands the pose back to the controller for the next fade. After dispose() both
 * return at once.
 */
#include "engine/skeleton/Armature.h"

#include <cmath>

#include "engine/render/Texture.h"
#include "engine/skeleton/ArmatureDisplay.h"

namespace engine {

namespace {

constexpr float DEG = 3.14159265358979323846f / 180.0f;

Matrix local(const BoneTransform& t) {
    // Scale comes first, then rotation, then translation, so a bone's own scale and rotation do
    // not affect its offset.
    return Matrix::scaling(t.scaleX, t.scaleY)
        .then(Matrix::rotationMatrix(t.rotation * DEG))
        .then(Matrix::translation(t.x, t.y));
}

}  // namespace

Armature::Armature(std::shared_ptr<const SkeletonData> skeleton, const ArmatureData& data,
                   std::map<std::string, std::shared_ptr<Texture>> parts)
    : _skeleton(std::move(skeleton)),
      _data(data),
      _parts(std::move(parts)),
      _animation(data),
      _display(std::make_shared<ArmatureDisplay>()) {
    _display->setName(data.name);
    updatePose();
}

Armature::~Armature() = default;

void Armature::advanceTime(double seconds) {
    if (_disposed) return;
    std::vector<std::pair<const char*, std::string>> events;
    _animation.advance(seconds, events);
    updatePose();
    if (events.empty()) return;
    // Listeners may switch animations, dispose the armature or drop the last reference to it.
    auto keepAlive = weak_from_this().lock();
    for (const auto& [type, name] : events) {
        // A listener may have disposed the armature, and the remaining events are then dropped.
        if (_disposed) break;
        dispatchEventWith(type, false, name);
    }
    // A listener may have started another animation; sampling again shows it in this frame instead
    // of the next.
    if (!_disposed) updatePose();
}

void Armature::updatePose() {
    if (_disposed) return;
    _animation.sample(_bones, _slots);
    _world.resize(_bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        Matrix m = local(_bones[i]);
        const int parent = _data.bones[i].parent;
        // Reads the parent's matrix from the same pass, so parents must come before their children
        // in the bone list. Without rotation or scale, a child at x 20 under a parent at x 100
        // lands at 120.
        _world[i] = parent >= 0 ? m.then(_world[parent]) : m;
    }
    std::vector<ArmatureDisplay::SlotQuad> quads;
    quads.reserve(_slots.size());
    for (size_t i = 0; i < _slots.size(); ++i) {
        const SlotPose& pose = _slots[i];
        if (!pose.visible || !pose.display) continue;
        auto part = _parts.find(*pose.display);
        auto region = _skeleton->regions.find(*pose.display);
        // A picture name lacking a texture or a region is skipped without a message.
        if (part == _parts.end() || region == _skeleton->regions.end()) continue;
        const SlotData& slot = _data.slots[i];
        const Matrix m = local(slot.offset).then(_world[slot.bone]);
        const PartRegion& r = region->second;
        // Places the pivot at the slot's origin: width 40 with pivotX 10 spans from -10 to 30.
        const float l = -r.pivotX, t = -r.pivotY, rt = l + r.width, b = t + r.height;
        ArmatureDisplay::SlotQuad q;
        q.texture = part->second;
        // Corners go top left, top right, bottom left, bottom right: row by row, not around the
        // edge.
        q.corners[0] = m.transformPoint(l, t);
        q.corners[1] = m.transformPoint(rt, t);
        q.corners[2] = m.transformPoint(l, b);
        q.corners[3] = m.transformPoint(rt, b);
        q.alpha = pose.alpha;
        quads.push_back(std::move(q));
    }
    _display->setQuads(std::move(quads));
    _animation.setShownPose(_bones, _slots);
}

const Matrix* Armature::boneMatrix(const std::string& boneName) const {
    int i = _data.boneIndex(boneName);
    // Points into _world, so the next updatePose() overwrites the values; copy the matrix to keep
    // it.
    return i >= 0 && static_cast<size_t>(i) < _world.size() ? &_world[i] : nullptr;
}

void Armature::dispose() {
    if (_disposed) return;
    // Set before the teardown, so a nested dispose() or updatePose() returns at once. _display
    // itself stays non-null for callers of display().
    _disposed = true;
    removeEventListeners();
    _display->removeFromParent();
    _display->dispose();
    _parts.clear();
}

}  // namespace engine
