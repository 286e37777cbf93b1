#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/skeleton/Easing.h"

namespace engine {

/// A local transform: translate, rotate (degrees, clockwise), scale. In a keyframe x, y and rotation
/// are added to the setup pose and the scales multiply it.
struct BoneTransform {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct BoneKeyframe {
    double time = 0;
    BoneTransform value;
    Easing easing;
};

/// Slot keyframes are complete after parsing: fields a keyframe leaves out hold the previous value.
struct SlotKeyframe {
    double time = 0;
    bool visible = true;
    std::optional<std::string> display;
    float alpha = 1;
    Easing easing;
};

struct BoneData {
    std::string name;
    int parent = -1;
    BoneTransform setup;
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::optional<std::string> display;  ///< part (atlas region) name
    BoneTransform offset;
    float alpha = 1;
    bool visible = true;
};

struct AnimationData {
    std::string name;
    double duration = 1;
    int playTimes = 0;  ///< 0: loops forever
    double fadeInTime = 0;
    std::map<int, std::vector<BoneKeyframe>> bones;  ///< by bone index
    std::map<int, std::vector<SlotKeyframe>> slots;  ///< by slot index
};

struct ArmatureData {
    std::string name;
    std::vector<BoneData> bones;            ///< parents before children
    std::vector<SlotData> slots;            ///< drawing order, back to front
    std::vector<AnimationData> animations;  ///< the first is the default

    const AnimationData* animation(const std::string& animationName) const;
    int boneIndex(const std::string& boneName) const;
    int slotIndex(const std::string& slotName) const;
};

/// A part picture's place in the packed atlas, in pixels, and its pivot.
struct PartRegion {
    int x = 0, y = 0, width = 0, height = 0;
    float pivotX = 0, pivotY = 0;
};

/// Everything a packed skeleton file describes: characters and the atlas regions of their parts.
struct SkeletonData {
    static constexpr const char* FORMAT = "mundora-skeleton";
    static constexpr const char* CHUNK_KEYWORD = "mundora-skeleton";
    static constexpr int VERSION = 1;

    float scale = 1;  ///< the scale the pictures were drawn at
    int atlasWidth = 0, atlasHeight = 0;
    std::map<std::string, PartRegion> regions;
    std::vector<ArmatureData> armatures;

    const ArmatureData* armature(const std::string& name) const;

    /// Parses and checks the packed JSON: every reference resolves, keyframes are in order within
    /// [0, duration], regions lie in the atlas. Throws std::runtime_error naming `source` and the
    /// faulty entry.
    static SkeletonData parse(const std::string& json, const std::string& source);
};

}  // namespace engine
