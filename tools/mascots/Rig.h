#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/skeleton/Easing.h"

namespace mascots {

/// A bone of the setup pose: position relative to its parent, no rotation, unit scale, so
/// that a part drawn in place in character space hangs off its bone by a plain offset.
/// Character space: logical units (1x pixels), origin between the feet, y downwards.
struct RigBone {
    std::string name;
    std::string parent;             ///< empty for the root
    double x = 0, y = 0;            ///< relative to the parent
    double worldX = 0, worldY = 0;  ///< in character space
};

/// A slot shows one part (or nothing) on a bone; slots are listed back to front.
struct RigSlot {
    std::string name;
    std::string bone;
    std::vector<std::string> displays;  ///< every part it ever shows: the setup one first
    int display = 0;                    ///< index into displays, -1 for none
    double alpha = 1;
    bool visible = true;
};

/// A bone keyframe: x, y, rotation are added to the setup pose, the scales multiply it.
struct BoneKey {
    double time = 0;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    engine::Easing easing{};
};

/// A slot keyframe: display and visible are held, alpha is interpolated.
struct SlotKey {
    double time = 0;
    int display = 0;  ///< index into the slot's displays, -1 for none
    bool visible = true;
    double alpha = 1;
    engine::Easing easing{};
};

struct RigAnimation {
    std::string name;
    double duration = 0;  ///< seconds
    int playTimes = 0;    ///< 0 loops for ever
    double fadeInTime = 0;
    std::map<std::string, std::vector<BoneKey>> bones;
    std::map<std::string, std::vector<SlotKey>> slots;
};

/// One character as authored in assets/mascots/<character>.json: the skeleton description
/// the game's runtime reads, except that parts are SVG files drawn in place in character
/// space (their pivots follow from where they are drawn), a file may extend a "base" file,
/// and the armature origin is a point of character space.
class Rig {
public:
    /// Reads a rig file and the base files it names; throws std::runtime_error naming the
    /// file at fault for anything unreadable, malformed or inconsistent.
    static Rig load(const std::string& path);

    std::string armature;
    /// The character-space point that becomes the armature's origin (where callers anchor it).
    double originX = 0, originY = 0;
    /// Part name -> absolute path of its SVG.
    std::map<std::string, std::string> parts;
    std::vector<RigBone> bones;            ///< parents before children
    std::vector<RigSlot> slots;            ///< back to front
    std::vector<RigAnimation> animations;  ///< the first is the default (idle)
    /// Points relative to the armature origin that previews mark (where a caller expects a hand).
    std::vector<std::pair<double, double>> marks;

    /// Index of the named bone, slot or animation, or -1.
    int boneIndex(const std::string& name) const;
    int slotIndex(const std::string& name) const;
    int animationIndex(const std::string& name) const;
};

}  // namespace mascots
