/*
 * Turns a rig's bones, slots and animations into one JSON text and saves it next to a PNG of each
 * part. The constructor notes the first bone each part is shown on, and partKey() builds names
 * from that. text() uses those names in the parts table, the slots and the slot timelines alike,
 * so the references always match. write() saves the pictures first and then the text.
 */
#include "DescriptionWriter.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace mascots {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
// Keeps the numbers short and stable: 1/1000 of a pixel is far below what shows.
double tidy(double v) {
    // For example 1.23456 becomes 1.235. A tiny negative such as -0.0004 rounds to -0, which
    // compares equal to 0 and is replaced by plain 0, so the text never shows "-0.0".
    const double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0 : r;
}
}  // namespace

DescriptionWriter::DescriptionWriter(const Rig& rig, const std::map<std::string, PartImage>& parts)
    : _rig(rig), _parts(parts) {
    // emplace keeps an existing entry, so the order of the slots decides which bone gets the plain
    // part name.
    for (const RigSlot& slot : rig.slots) {
        for (const auto& d : slot.displays) _boneOfPart.emplace(d, slot.bone);
    }
}

// A part "eye" first shown on "head" stays "eye" there and becomes "eye@hand" on "hand". A part
// that no slot shows keeps its plain name.
std::string DescriptionWriter::partKey(const std::string& part, const std::string& bone) const {
    const auto first = _boneOfPart.find(part);
    return first == _boneOfPart.end() || first->second == bone ? part : part + "@" + bone;
}

std::string DescriptionWriter::text() const {
    json parts = json::object();
    for (const RigSlot& slot : _rig.slots) {
        const RigBone& bone = _rig.bones[_rig.boneIndex(slot.bone)];
        for (const auto& d : slot.displays) {
            // Throws std::out_of_range when a slot names a part that has no rendered image.
            const PartImage& img = _parts.at(d);
            // The pivot is the bone's rest position measured from the image's top-left corner:
            // worldX 50 with left 42 gives 8. Entries for the same part on different bones share
            // one picture file and differ only in pivot. Two slots on the same bone simply write
            // the same entry again.
            parts[partKey(d, slot.bone)] = {{"file", d + ".png"},
                                            {"pivotX", tidy(bone.worldX - img.left)},
                                            {"pivotY", tidy(bone.worldY - img.top)}};
        }
    }

    json bones = json::array();
    for (const RigBone& b : _rig.bones) {
        json j = {{"name", b.name}};
        if (b.parent.empty()) {
            // The armature origin is a chosen point of character space.
            j["x"] = tidy(b.x - _rig.originX);
            j["y"] = tidy(b.y - _rig.originY);
        } else {
            // A child's position is an offset from its parent, so it gets the origin shift through
            // its root bone and must not be shifted again.
            j["parent"] = b.parent;
            j["x"] = tidy(b.x);
            j["y"] = tidy(b.y);
        }
        bones.push_back(j);
    }

    // A negative index means no display and becomes null. The return type is spelled out because
    // the two branches yield different types.
    auto displayOf = [&](const RigSlot& slot, int index) -> json {
        if (index < 0) return nullptr;
        return partKey(slot.displays[index], slot.bone);
    };

    json slots = json::array();
    for (const RigSlot& s : _rig.slots) {
        slots.push_back({{"name", s.name},
                         {"bone", s.bone},
                         {"display", displayOf(s, s.display)},
                         {"alpha", tidy(s.alpha)},
                         {"visible", s.visible}});
    }

    json animations = json::array();
    for (const RigAnimation& a : _rig.animations) {
        json boneTimelines = json::object();
        for (const auto& [bone, keys] : a.bones) {
            json list = json::array();
            for (const BoneKey& k : keys) {
                list.push_back({{"time", tidy(k.time)},
                                {"x", tidy(k.x)},
                                {"y", tidy(k.y)},
                                {"rotation", tidy(k.rotation)},
                                {"scaleX", tidy(k.scaleX)},
                                {"scaleY", tidy(k.scaleY)},
                                {"easing", std::string(k.easing.name())}});
            }
            boneTimelines[bone] = list;
        }
        json slotTimelines = json::object();
        for (const auto& [slotName, keys] : a.slots) {
            // The keys hold only display indices, so the slot is needed to turn them into part
            // names for its bone.
            const RigSlot& slot = _rig.slots[_rig.slotIndex(slotName)];
            json list = json::array();
            for (const SlotKey& k : keys) {
                list.push_back({{"time", tidy(k.time)},
                                {"display", displayOf(slot, k.display)},
                                {"visible", k.visible},
                                {"alpha", tidy(k.alpha)},
                                {"easing", std::string(k.easing.name())}});
            }
            slotTimelines[slotName] = list;
        }
        animations.push_back({{"name", a.name},
                              {"duration", tidy(a.duration)},
                              {"playTimes", a.playTimes},
                              {"fadeInTime", tidy(a.fadeInTime)},
                              {"bones", boneTimelines},
                              {"slots", slotTimelines}});
    }

    // json::array makes "armatures" a list with one object in it, rather than leaving nlohmann to
    // guess between list and object from the nested braces.
    const json out = {
        {"parts", parts},
        {"armatures",
         json::array(
             {{{"name", _rig.armature}, {"bones", bones}, {"slots", slots}, {"animations", animations}}})}};
    return out.dump(1);
}

void DescriptionWriter::write(const std::string& dir, const std::string& name) const {
    // Creating the parts directory also creates dir itself, which the JSON file needs. A picture
    // that cannot be written throws before the JSON file is touched.
    const fs::path partsDir = fs::path(dir) / "parts";
    fs::create_directories(partsDir);
    for (const auto& [part, img] : _parts) img.writePng((partsDir / (part + ".png")).string());
    const std::string path = (fs::path(dir) / (name + ".json")).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text() << "\n";
    if (!out) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace mascots
