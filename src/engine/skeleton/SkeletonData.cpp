/*
 * Turns the JSON text of a packed skeleton into checked SkeletonData, and answers lookups by name
 * in the result. SkeletonData::parse reads the header and atlas regions itself, then has Reader
 * build each armature with its bones, slots and animations. The order matters, because names are
 * resolved to indexes or checked against what has been read before: slots need regions and bones,
 * and animations need both lists. The first problem throws an error with the source and the place
 * in the data, so no partial result gets out.
 */
#include "engine/skeleton/SkeletonData.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"

namespace engine {

using nlohmann::json;

namespace {

// Typed access to JSON values, with errors that tell where the value stood. The where argument is
// the readable path to the current object and grows with each level. Apart from the source name it
// holds no state, so one Reader serves the whole document.
class Reader {
public:
    explicit Reader(std::string source) : _source(std::move(source)) {}

    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw std::runtime_error(_source + ": " + where + ": " + what);
    }
    const json& object(const json& parent, const char* key, const std::string& where) const {
        // Indexing a const json object with a key it lacks is undefined, so contains has to be
        // asked first, here and in the other readers.
        if (!parent.contains(key)) fail(where, std::string("\"") + key + "\" is missing");
        const json& v = parent[key];
        if (!v.is_object()) fail(where, std::string("\"") + key + "\" is not an object");
        return v;
    }
    // Returns null only for a missing array that is not required, so callers passing true may
    // dereference at once.
    const json* array(const json& parent, const char* key, const std::string& where, bool required) const {
        if (!parent.contains(key)) {
            if (required) fail(where, std::string("\"") + key + "\" is missing");
            return nullptr;
        }
        const json& v = parent[key];
        if (!v.is_array()) fail(where, std::string("\"") + key + "\" is not an array");
        return &v;
    }
    // An empty fallback makes the value mandatory. An explicit null counts as missing and takes
    // the fallback as well.
    double number(const json& o, const char* key, const std::string& where,
                  std::optional<double> fallback) const {
        if (!o.contains(key) || o[key].is_null()) {
            if (!fallback) fail(where, std::string("\"") + key + "\" is missing");
            return *fallback;
        }
        if (!o[key].is_number()) fail(where, std::string("\"") + key + "\" is not a number");
        double v = o[key].get<double>();
        // Beyond this the conversions to int and float would overflow; no skeleton comes near it.
        if (!std::isfinite(v) || std::fabs(v) > 1e8)
            fail(where, std::string("\"") + key + "\" is out of range");
        return v;
    }
    std::string string(const json& o, const char* key, const std::string& where) const {
        if (!o.contains(key) || !o[key].is_string() || o[key].get<std::string>().empty())
            fail(where, std::string("\"") + key + "\" must be a non-empty string");
        return o[key].get<std::string>();
    }
    // A missing key and a null look the same to the caller; one that must tell them apart has to
    // test for the key first.
    std::optional<std::string> optionalString(const json& o, const char* key,
                                              const std::string& where) const {
        if (!o.contains(key) || o[key].is_null()) return std::nullopt;
        if (!o[key].is_string()) fail(where, std::string("\"") + key + "\" is not a string");
        return o[key].get<std::string>();
    }
    // Unlike number, this rejects an explicit null; only a missing key gives the fallback.
    bool boolean(const json& o, const char* key, const std::string& where, bool fallback) const {
        if (!o.contains(key)) return fallback;
        if (!o[key].is_boolean()) fail(where, std::string("\"") + key + "\" is not true or false");
        return o[key].get<bool>();
    }
    // x0 is the default for both x and y, and s0 for both scales. All callers pass 0, 0, 1, so an
    // object with none of these keys gives the identity.
    BoneTransform transform(const json& o, const std::string& where, float x0, float r0, float s0) const {
        BoneTransform t;
        t.x = static_cast<float>(number(o, "x", where, x0));
        t.y = static_cast<float>(number(o, "y", where, x0));
        t.rotation = static_cast<float>(number(o, "rotation", where, r0));
        t.scaleX = static_cast<float>(number(o, "scaleX", where, s0));
        t.scaleY = static_cast<float>(number(o, "scaleY", where, s0));
        return t;
    }
    Easing easing(const json& o, const std::string& where) const {
        // Without the key the default Easing is used, which is not a step.
        if (!o.contains("easing")) return {};
        if (!o["easing"].is_string()) fail(where, "\"easing\" is not a string");
        const std::string name = o["easing"].get<std::string>();
        if (auto e = Easing::named(name)) return *e;
        fail(where, "unknown easing \"" + name + "\"");
    }
    // Keeps the times of one track strictly rising and within the animation, so no two keys share
    // a time. previous is ignored for the first key, which may therefore sit at 0.
    void checkTimes(double time, double previous, double duration, bool first,
                    const std::string& where) const {
        // The small margin accepts a last key that lands just past the duration through rounding.
        if (time < 0 || time > duration + 1e-9)
            fail(where, "time " + std::to_string(time) + " is outside [0, duration]");
        if (!first && time <= previous) fail(where, "keyframe times must increase");
    }

    ArmatureData armature(const json& a, const SkeletonData& data, size_t index) const {
        ArmatureData out;
        if (!a.is_object()) fail("armature " + std::to_string(index), "not an object");
        // Until the name is known, errors can only give the index; after this they use the name.
        out.name = string(a, "name", "armature " + std::to_string(index));
        const std::string aw = "armature \"" + out.name + "\"";
        for (const auto& b : *array(a, "bones", aw, true)) {
            const std::string bw = aw + ", bone " + std::to_string(out.bones.size());
            if (!b.is_object()) fail(bw, "not an object");
            BoneData bone;
            bone.name = string(b, "name", bw);
            const std::string nw = aw + ", bone \"" + bone.name + "\"";
            // The bone is not in the list yet, so a hit means an earlier bone has the same name.
            if (out.boneIndex(bone.name) >= 0) fail(nw, "defined twice");
            if (auto parent = optionalString(b, "parent", nw)) {
                // Only bones already read can be found, so a parent's index is lower than its
                // child's. That rules out cycles and a bone being its own parent, and lets bones
                // be handled in list order with parents first.
                bone.parent = out.boneIndex(*parent);
                if (bone.parent < 0) fail(nw, "parent \"" + *parent + "\" is unknown or comes later");
            }
            bone.setup = transform(b, nw, 0, 0, 1);
            out.bones.push_back(std::move(bone));
        }
        // Slots must name a bone, and an armature without any is refused even if it has no slots.
        if (out.bones.empty()) fail(aw, "has no bone");
        if (auto* slots = array(a, "slots", aw, false)) {
            for (const auto& s : *slots) {
                const std::string sw = aw + ", slot " + std::to_string(out.slots.size());
                if (!s.is_object()) fail(sw, "not an object");
                SlotData slot;
                slot.name = string(s, "name", sw);
                const std::string nw = aw + ", slot \"" + slot.name + "\"";
                if (out.slotIndex(slot.name) >= 0) fail(nw, "defined twice");
                const std::string bone = string(s, "bone", nw);
                slot.bone = out.boneIndex(bone);
                if (slot.bone < 0) fail(nw, "bone \"" + bone + "\" is unknown");
                slot.display = optionalString(s, "display", nw);
                // A slot may have no display, but one that is named must be a region of the atlas,
                // which is why parse reads the regions first.
                if (slot.display && !data.regions.count(*slot.display))
                    fail(nw, "part \"" + *slot.display + "\" is unknown");
                slot.offset = transform(s, nw, 0, 0, 1);
                slot.alpha = static_cast<float>(number(s, "alpha", nw, 1.0));
                slot.visible = boolean(s, "visible", nw, true);
                out.slots.push_back(std::move(slot));
            }
        }
        if (auto* animations = array(a, "animations", aw, false)) {
            // The armature is passed while still being filled: its bones and slots are complete,
            // and its animations so far serve the check for duplicate names and the index in
            // errors.
            for (const auto& an : *animations) out.animations.push_back(animation(an, out, data, aw));
        }
        return out;
    }

    // Reads one animation against the finished bone and slot lists of arm. Tracks are stored by
    // index, not by name, so those lists must not be reordered afterwards.
    AnimationData animation(const json& an, const ArmatureData& arm, const SkeletonData& data,
                            const std::string& aw) const {
        const std::string w0 = aw + ", animation " + std::to_string(arm.animations.size());
        if (!an.is_object()) fail(w0, "not an object");
        AnimationData out;
        out.name = string(an, "name", w0);
        const std::string w = aw + ", animation \"" + out.name + "\"";
        if (arm.animation(out.name)) fail(w, "defined twice");
        out.duration = number(an, "duration", w, std::nullopt);
        if (!(out.duration > 0)) fail(w, "duration must be above 0");
        double playTimes = number(an, "playTimes", w, 0.0);
        // Fractions such as 1.5 are refused, not rounded.
        if (playTimes < 0 || playTimes != std::floor(playTimes))
            fail(w, "playTimes must be a whole number >= 0");
        // Larger counts are cut to one million without an error.
        out.playTimes = static_cast<int>(std::min(playTimes, 1e6));
        // A negative fade time becomes 0 instead of failing.
        out.fadeInTime = std::max(0.0, number(an, "fadeInTime", w, 0.0));
        if (an.contains("bones")) {
            if (!an["bones"].is_object()) fail(w, "\"bones\" is not an object");
            for (const auto& [boneName, frames] : an["bones"].items()) {
                const std::string bw = w + ", bone \"" + boneName + "\"";
                int bone = arm.boneIndex(boneName);
                if (bone < 0) fail(bw, "unknown bone");
                // A track that is present has at least one keyframe, so code using it can rely on
                // a first and a last key.
                if (!frames.is_array() || frames.empty()) fail(bw, "keyframes must be a non-empty array");
                std::vector<BoneKeyframe> list;
                for (const auto& f : frames) {
                    const std::string fw = bw + ", keyframe " + std::to_string(list.size());
                    if (!f.is_object()) fail(fw, "not an object");
                    BoneKeyframe k;
                    k.time = number(f, "time", fw, std::nullopt);
                    // list still ends with the previous key here, as the new one is added only
                    // after all its fields are read.
                    checkTimes(k.time, list.empty() ? 0 : list.back().time, out.duration, list.empty(), fw);
                    // Values left out fall back to the identity, not to the previous key: a key
                    // with only a rotation has x and y 0 and scales 1.
                    k.value = transform(f, fw, 0, 0, 1);
                    k.easing = easing(f, fw);
                    list.push_back(std::move(k));
                }
                out.bones[bone] = std::move(list);
            }
        }
        if (an.contains("slots")) {
            if (!an["slots"].is_object()) fail(w, "\"slots\" is not an object");
            for (const auto& [slotName, frames] : an["slots"].items()) {
                const std::string sw = w + ", slot \"" + slotName + "\"";
                int slot = arm.slotIndex(slotName);
                if (slot < 0) fail(sw, "unknown slot");
                if (!frames.is_array() || frames.empty()) fail(sw, "keyframes must be a non-empty array");
                std::vector<SlotKeyframe> list;
                // The slot's setup state supplies the defaults for the first keyframe.
                const SlotData& setup = arm.slots[slot];
                for (const auto& f : frames) {
                    const std::string fw = sw + ", keyframe " + std::to_string(list.size());
                    if (!f.is_object()) fail(fw, "not an object");
                    SlotKeyframe k;
                    k.time = number(f, "time", fw, std::nullopt);
                    checkTimes(k.time, list.empty() ? 0 : list.back().time, out.duration, list.empty(), fw);
                    // Slot keys inherit, unlike bone keys: what is left out comes from the key
                    // before, or from the setup for the first. With setup alpha 0.5, a first key
                    // without alpha gets 0.5; if the second sets 1, a third without alpha gets 1.
                    // The pointer leads into list and must not be used after the push_back below,
                    // which may move the elements.
                    const SlotKeyframe* prev = list.empty() ? nullptr : &list.back();
                    k.visible = boolean(f, "visible", fw, prev ? prev->visible : setup.visible);
                    k.alpha = static_cast<float>(number(f, "alpha", fw, prev ? prev->alpha : setup.alpha));
                    // The key is tested first because null and missing differ here: null leaves
                    // the slot with no display from this key on, while a missing key keeps the
                    // previous one.
                    if (f.contains("display")) {
                        k.display = optionalString(f, "display", fw);
                        if (k.display && !data.regions.count(*k.display))
                            fail(fw, "part \"" + *k.display + "\" is unknown");
                    } else {
                        k.display = prev ? prev->display : setup.display;
                    }
                    k.easing = easing(f, fw);
                    list.push_back(std::move(k));
                }
                out.slots[slot] = std::move(list);
            }
        }
        return out;
    }

private:
    std::string _source;
};

}  // namespace

// The pointer leads into the animations vector, so it holds only as long as that vector is not
// changed. An unknown name gives null.
const AnimationData* ArmatureData::animation(const std::string& animationName) const {
    for (const auto& a : animations)
        if (a.name == animationName) return &a;
    return nullptr;
}

// A linear search that gives -1 for an unknown name; callers must test for it before using the
// result as an index.
int ArmatureData::boneIndex(const std::string& boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

int ArmatureData::slotIndex(const std::string& slotName) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == slotName) return static_cast<int>(i);
    return -1;
}

// Also serves parse as its test for duplicates, so it has to work on a partly filled list.
const ArmatureData* SkeletonData::armature(const std::string& name) const {
    for (const auto& a : armatures)
        if (a.name == name) return &a;
    return nullptr;
}

SkeletonData SkeletonData::parse(const std::string& text, const std::string& source) {
    Reader r(source);
    json root;
    try {
        root = parseJson(text);
    } catch (const JsonError& e) {
        // Rethrown so that syntax errors arrive as the same type as the errors from Reader and
        // name the source too.
        throw std::runtime_error(source + ": the skeleton is not valid JSON: " + e.what());
    }
    if (!root.is_object()) r.fail("root", "not an object");
    // The root must be known to be an object before its keys are read. Format and version come
    // before the rest, so a foreign file is reported as such and not by some missing field.
    if (!root.contains("format") || root["format"] != FORMAT) r.fail("root", "not a packed skeleton");
    if (r.number(root, "version", "root", std::nullopt) != VERSION) r.fail("root", "unsupported version");
    SkeletonData data;
    data.scale = static_cast<float>(r.number(root, "scale", "root", 1.0));
    if (!(data.scale > 0)) r.fail("root", "scale must be above 0");
    const json& atlas = r.object(root, "atlas", "root");
    // Casting to int drops any fraction, so 10.7 becomes 10; number has already bounded the value
    // to what an int can hold.
    data.atlasWidth = static_cast<int>(r.number(atlas, "width", "atlas", std::nullopt));
    data.atlasHeight = static_cast<int>(r.number(atlas, "height", "atlas", std::nullopt));
    for (const auto& [name, reg] : r.object(atlas, "regions", "atlas").items()) {
        const std::string w = "atlas region \"" + name + "\"";
        if (!reg.is_object()) r.fail(w, "not an object");
        PartRegion p;
        p.x = static_cast<int>(r.number(reg, "x", w, std::nullopt));
        p.y = static_cast<int>(r.number(reg, "y", w, std::nullopt));
        p.width = static_cast<int>(r.number(reg, "width", w, std::nullopt));
        p.height = static_cast<int>(r.number(reg, "height", w, std::nullopt));
        p.pivotX = static_cast<float>(r.number(reg, "pivotX", w, 0.0));
        p.pivotY = static_cast<float>(r.number(reg, "pivotY", w, 0.0));
        // Regions must have an area and lie fully inside. At x 90, a width of 10 fits an atlas 100
        // wide, and 11 does not. Each term is at most 1e8, so the sums cannot overflow an int.
        if (p.x < 0 || p.y < 0 || p.width <= 0 || p.height <= 0 || p.x + p.width > data.atlasWidth ||
            p.y + p.height > data.atlasHeight)
            r.fail(w, "lies outside the atlas");
        data.regions[name] = p;
    }
    const json* armatures = r.array(root, "armatures", "root", true);
    // Regions are complete by now, as the display checks inside armature need them.
    for (size_t i = 0; i < armatures->size(); ++i) {
        auto a = r.armature((*armatures)[i], data, i);
        // Tested before the push_back, since afterwards the armature would find itself.
        if (data.armature(a.name)) r.fail("armature \"" + a.name + "\"", "defined twice");
        data.armatures.push_back(std::move(a));
    }
    return data;
}

}  // namespace engine
