/*
 * Turns a chain of JSON files into one checked rig. Rig::load runs Builder::merge, which recurses
 * into the base a file names before applying the file itself, and then Builder::finish, which
 * completes the result. Bones go straight into the rig, while slots and animations wait in pending
 * lists, because a later file may still insert slots or replace animations. Display names become
 * indices only in finish, when the whole chain is known. Pending items remember their file, so an
 * error found that late still names the right one. Bad input ends in an exception from fail.
 */
#include "Rig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace mascots {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The file given to load has depth 0, so eight bases may be nested below it. The limit also ends a
// chain that leads back to itself, which would otherwise recurse without end.
constexpr int MAX_BASE_DEPTH = 8;

[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw std::runtime_error(file + ": " + what);
}

// The parser's exception is turned into the one fail throws, so callers see a single type with the
// path in front. An empty file is not valid JSON and ends there too.
json readJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return json::parse(ss.str());
    } catch (const json::exception& e) {
        fail(path, std::string("is not valid JSON: ") + e.what());
    }
}

// An absent key gives the fallback, but a key that is present with another type is an error, null
// included.
double number(const json& j, const char* key, double fallback, const std::string& file,
              const std::string& where) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_number()) fail(file, where + ": \"" + key + "\" must be a number");
    return v.get<double>();
}

bool boolean(const json& j, const char* key, bool fallback, const std::string& file,
             const std::string& where) {
    if (!j.contains(key)) return fallback;
    if (!j.at(key).is_boolean()) fail(file, where + ": \"" + key + "\" must be true or false");
    return j.at(key).get<bool>();
}

// There is no fallback here, unlike in number and boolean, so callers test an optional key with
// contains first.
std::string text(const json& j, const char* key, const std::string& file, const std::string& where) {
    if (!j.contains(key) || !j.at(key).is_string()) {
        fail(file, where + ": \"" + key + "\" must be a string");
    }
    return j.at(key).get<std::string>();
}

void point(const json& v, double& x, double& y, const std::string& file, const std::string& where) {
    // The tests run left to right, so v[0] and v[1] are looked at only in an array of exactly two.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        fail(file, where + " must be [x, y]");
    }
    x = v[0].get<double>();
    y = v[1].get<double>();
}

engine::Easing easing(const json& j, const std::string& file, const std::string& where) {
    if (!j.contains("easing")) return {};
    const std::string name = text(j, "easing", file, where);
    const auto e = engine::Easing::named(name);
    if (!e) fail(file, where + ": unknown easing \"" + name + "\"");
    return *e;
}

// The first keyframe skips the order test, because last starts at 0 and a first time of 0 is
// allowed. With a duration of 1, the times 0, 0.5, 1 pass, while 0, 0.5, 0.5 fails at the third.
// The slack of 1e-9 admits a final time that rounding has put just past the end.
void checkTime(double t, double& last, bool first, double duration, const std::string& path,
               const std::string& where) {
    if (t < 0 || t > duration + 1e-9) {
        fail(path, where + ": keyframe time " + std::to_string(t) + " is outside [0, duration]");
    }
    if (!first && t <= last) fail(path, where + ": keyframe times must be strictly increasing");
    last = t;
}

// Slot displays are resolved once every slot of the chain is known.
struct PendingSlotKey {
    SlotKey key;
    // These tell a field the file gave from one it left out, which the defaults in key cannot
    // show. finish carries the earlier value forward for a field left out.
    bool hasDisplay = false, hasVisible = false, hasAlpha = false;
    std::string display;  // empty: none
};
// animation.slots stays empty until finish fills it from slotKeys.
struct PendingAnimation {
    RigAnimation animation;
    std::map<std::string, std::vector<PendingSlotKey>> slotKeys;
    std::string file;
};
struct PendingSlot {
    // Its displays list and display index are set only in finish.
    RigSlot slot;
    std::string display;  // empty: none
    std::string file;
};

// Serves one load: the recursive merges add to the same state. finish appends to rig.slots and
// rig.animations, so it must run once, after the outermost merge.
struct Builder {
    Rig rig;
    std::vector<PendingSlot> slots;
    std::vector<PendingAnimation> animations;

    // How a file changes what its base set depends on the kind of entry: armature, origin and
    // marks are replaced, parts and animations are replaced by name, and bones and slots can only
    // be added.
    void merge(const std::string& path, int depth) {
        if (depth > MAX_BASE_DEPTH) fail(path, "too many nested \"base\" files");
        const json j = readJson(path);
        if (!j.is_object()) fail(path, "must hold a JSON object");
        // Base and part paths are relative to the file that names them, so a base in another
        // directory still finds its own parts.
        const fs::path dir = fs::path(path).parent_path();
        // The base goes first so that the values below overwrite it, and so that its bones and
        // slots exist when this file refers to them.
        if (j.contains("base")) merge((dir / text(j, "base", path, "top level")).string(), depth + 1);

        if (j.contains("armature")) rig.armature = text(j, "armature", path, "top level");
        if (j.contains("origin")) point(j["origin"], rig.originX, rig.originY, path, "\"origin\"");
        if (j.contains("marks")) {
            if (!j["marks"].is_array()) fail(path, "\"marks\" must be a list of [x, y]");
            // The list is replaced as a whole, so an empty one removes the base's marks.
            rig.marks.clear();
            for (const json& m : j["marks"]) {
                double x = 0, y = 0;
                point(m, x, y, path, "a mark");
                rig.marks.emplace_back(x, y);
            }
        }
        if (j.contains("parts")) {
            if (!j["parts"].is_object()) fail(path, "\"parts\" must be an object");
            for (const auto& [name, v] : j["parts"].items()) {
                if (!v.is_string()) fail(path, "part \"" + name + "\" must name an SVG file");
                // weakly_canonical accepts a path that does not exist, so a missing SVG is not
                // reported here.
                rig.parts[name] = fs::weakly_canonical(dir / v.get<std::string>()).string();
            }
        }
        // The order matters: slots check their bone's name, and animations check the names of both
        // bones and slots.
        if (j.contains("bones")) mergeBones(j["bones"], path);
        if (j.contains("slots")) mergeSlots(j["slots"], path);
        if (j.contains("animations")) mergeAnimations(j["animations"], path);
    }

    // A bone's world position is its parent's plus its own offset, which holds only because setup
    // rotation and scale are refused. A root at (0, -40) with a child at (10, -20) puts the child
    // at (10, -60).
    void mergeBones(const json& list, const std::string& path) {
        if (!list.is_array()) fail(path, "\"bones\" must be a list");
        for (const json& b : list) {
            RigBone bone;
            bone.name = text(b, "name", path, "bone");
            const std::string where = "bone \"" + bone.name + "\"";
            if (b.contains("parent")) bone.parent = text(b, "parent", path, where);
            bone.x = number(b, "x", 0, path, where);
            bone.y = number(b, "y", 0, path, where);
            for (const char* k : {"rotation", "scaleX", "scaleY"}) {
                if (b.contains(k))
                    fail(path, where + ": setup \"" + k + "\" is not supported (parts are drawn in place)");
            }
            // The name may also have come from the base, so a derived file can add bones but
            // cannot move one.
            if (rig.boneIndex(bone.name) >= 0) fail(path, where + " is defined twice");
            if (bone.parent.empty()) {
                if (!rig.bones.empty()) fail(path, where + ": only the first bone may be a root");
                bone.worldX = bone.x;
                bone.worldY = bone.y;
            } else {
                // Searching only the bones read so far forces parents to come first. The parent's
                // world position is then final, and a cycle cannot be formed.
                const int p = rig.boneIndex(bone.parent);
                if (p < 0) fail(path, where + ": parent \"" + bone.parent + "\" must be defined before it");
                bone.worldX = rig.bones[p].worldX + bone.x;
                bone.worldY = rig.bones[p].worldY + bone.y;
            }
            rig.bones.push_back(bone);
        }
    }

    // The index holds only until the next insertion into slots, which may shift it.
    int pendingSlot(const std::string& name) const {
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].slot.name == name) return static_cast<int>(i);
        }
        return -1;
    }

    void mergeSlots(const json& list, const std::string& path) {
        if (!list.is_array()) fail(path, "\"slots\" must be a list");
        for (const json& s : list) {
            PendingSlot p;
            p.file = path;
            p.slot.name = text(s, "name", path, "slot");
            const std::string where = "slot \"" + p.slot.name + "\"";
            p.slot.bone = text(s, "bone", path, where);
            if (rig.boneIndex(p.slot.bone) < 0) fail(path, where + ": unknown bone \"" + p.slot.bone + "\"");
            // A null display means the same as none given: the slot starts out showing nothing.
            if (s.contains("display") && !s["display"].is_null()) p.display = text(s, "display", path, where);
            for (const char* k : {"x", "y", "rotation", "scaleX", "scaleY"}) {
                if (s.contains(k))
                    fail(path, where + ": \"" + k + "\" is not supported (parts are drawn in place)");
            }
            p.slot.alpha = number(s, "alpha", 1, path, where);
            p.slot.visible = boolean(s, "visible", true, path, where);
            if (pendingSlot(p.slot.name) >= 0) fail(path, where + " is defined twice");

            // A slot goes last, in front of the others, unless it names a neighbour. With body and
            // head in the list, "above": "body" gives 0 + 1 = 1, between the two, and "below":
            // "body" gives 0, behind both. If a slot has both keys, "below" is handled second and
            // decides.
            auto at = slots.end();
            for (const char* rel : {"above", "below"}) {
                if (!s.contains(rel)) continue;
                const std::string other = text(s, rel, path, where);
                const int i = pendingSlot(other);
                if (i < 0) fail(path, where + ": unknown slot \"" + other + "\" in \"" + rel + "\"");
                at = slots.begin() + i + (std::string(rel) == "above" ? 1 : 0);
            }
            slots.insert(at, p);
        }
    }

    void mergeAnimations(const json& list, const std::string& path) {
        if (!list.is_array()) fail(path, "\"animations\" must be a list");
        for (const json& a : list) {
            PendingAnimation p;
            p.file = path;
            RigAnimation& anim = p.animation;
            anim.name = text(a, "name", path, "animation");
            const std::string where = "animation \"" + anim.name + "\"";
            anim.duration = number(a, "duration", 0, path, where);
            // A missing duration reads as 0 and fails here, which makes the key required.
            if (!(anim.duration > 0)) fail(path, where + ": \"duration\" must be positive");
            const double playTimes = number(a, "playTimes", 0, path, where);
            // The cast drops a fraction, so 2.5 becomes 2 and no longer compares equal.
            if (playTimes < 0 || playTimes != static_cast<int>(playTimes)) {
                fail(path, where + ": \"playTimes\" must be a whole number, 0 for a loop");
            }
            anim.playTimes = static_cast<int>(playTimes);
            anim.fadeInTime = number(a, "fadeInTime", 0, path, where);
            if (anim.fadeInTime < 0) fail(path, where + ": \"fadeInTime\" must not be negative");
            if (a.contains("bones")) {
                if (!a["bones"].is_object()) fail(path, where + ": \"bones\" must be an object");
                for (const auto& [bone, keys] : a["bones"].items()) {
                    const std::string kw = where + ", bone \"" + bone + "\"";
                    if (rig.boneIndex(bone) < 0) fail(path, kw + ": unknown bone");
                    anim.bones[bone] = boneKeys(keys, anim.duration, path, kw);
                }
            }
            if (a.contains("slots")) {
                if (!a["slots"].is_object()) fail(path, where + ": \"slots\" must be an object");
                for (const auto& [slot, keys] : a["slots"].items()) {
                    const std::string kw = where + ", slot \"" + slot + "\"";
                    // Slots are never removed from the list, so after this check finish can look
                    // the name up without testing for -1.
                    if (pendingSlot(slot) < 0) fail(path, kw + ": unknown slot");
                    p.slotKeys[slot] = slotKeys(keys, anim.duration, path, kw);
                }
            }
            // The match is replaced whole, so tracks of the base's version that the new one omits
            // are gone. Its position is kept, and with it which animation comes first and is the
            // default.
            auto same = std::find_if(animations.begin(), animations.end(), [&](const PendingAnimation& e) {
                return e.animation.name == anim.name;
            });
            if (same != animations.end()) {
                *same = p;  // a derived file redefines its base's animation in place
            } else {
                animations.push_back(p);
            }
        }
    }

    // A non-empty list of keyframe objects, each with a time after the one before it; `read` reads
    // the rest of a keyframe once its time is known to be sound.
    template <typename Key, typename Read>
    static std::vector<Key> keyframes(const json& keys, double duration, const std::string& path,
                                      const std::string& where, Read read) {
        if (!keys.is_array() || keys.empty()) fail(path, where + ": keyframes must be a non-empty list");
        std::vector<Key> out;
        double last = 0;
        for (const json& k : keys) {
            if (!k.is_object()) fail(path, where + ": a keyframe must be an object");
            // A missing time becomes -1, which checkTime rejects as out of range.
            const double time = number(k, "time", -1, path, where);
            checkTime(time, last, out.empty(), duration, path, where);
            out.push_back(read(k, time));
        }
        return out;
    }

    // A field left out takes its neutral value, not that of the keyframe before. If one key has y
    // -6 and the next gives only a rotation, y is back at 0 in the second.
    static std::vector<BoneKey> boneKeys(const json& keys, double duration, const std::string& path,
                                         const std::string& where) {
        return keyframes<BoneKey>(keys, duration, path, where, [&](const json& k, double time) {
            BoneKey key;
            key.time = time;
            key.x = number(k, "x", 0, path, where);
            key.y = number(k, "y", 0, path, where);
            key.rotation = number(k, "rotation", 0, path, where);
            key.scaleX = number(k, "scaleX", 1, path, where);
            key.scaleY = number(k, "scaleY", 1, path, where);
            key.easing = easing(k, path, where);
            return key;
        });
    }

    // The values read here are provisional: where a flag is false, finish ignores the default and
    // uses the value held from the previous key.
    static std::vector<PendingSlotKey> slotKeys(const json& keys, double duration, const std::string& path,
                                                const std::string& where) {
        return keyframes<PendingSlotKey>(keys, duration, path, where, [&](const json& k, double time) {
            PendingSlotKey p;
            p.key.time = time;
            p.hasAlpha = k.contains("alpha");
            p.key.alpha = number(k, "alpha", 1, path, where);
            p.hasVisible = k.contains("visible");
            p.key.visible = boolean(k, "visible", true, path, where);
            p.key.easing = easing(k, path, where);
            if (k.contains("display")) {
                p.hasDisplay = true;
                // Null leaves display empty while hasDisplay is set, which makes the slot show
                // nothing. Without the key the current part stays.
                if (!k["display"].is_null()) p.display = text(k, "display", path, where);
            }
            return p;
        });
    }

    // Index of a part among the slot's displays, added on first use; -1 for none.
    int displayIndex(RigSlot& slot, const std::string& part, const std::string& path,
                     const std::string& where) {
        if (part.empty()) return -1;
        if (!rig.parts.count(part)) fail(path, where + ": unknown part \"" + part + "\"");
        for (size_t i = 0; i < slot.displays.size(); ++i) {
            if (slot.displays[i] == part) return static_cast<int>(i);
        }
        // Parts are only ever appended, so indices already stored in earlier keyframes stay valid.
        slot.displays.push_back(part);
        return static_cast<int>(slot.displays.size()) - 1;
    }

    // Slots are completed before animations, because keyframes start from a slot's setup state and
    // may add parts to its displays. The name of the top file is used for what the whole chain
    // lacks, and each item's own file for the rest.
    Rig finish(const std::string& path) {
        if (rig.armature.empty()) fail(path, "names no \"armature\"");
        if (rig.bones.empty()) fail(path, "defines no bones");
        if (animations.empty()) fail(path, "defines no animations");
        for (auto& p : slots) {
            // Resolving the setup part before any keyframe gives it index 0. If a slot starts with
            // open eyes and a keyframe shows shut ones, these get 0 and 1.
            p.slot.display = displayIndex(p.slot, p.display, p.file, "slot \"" + p.slot.name + "\"");
            rig.slots.push_back(p.slot);
        }
        for (auto& p : animations) {
            for (auto& [slotName, keys] : p.slotKeys) {
                // This must be a reference, so that parts found in keyframes are added to the slot
                // stored in the rig.
                RigSlot& slot = rig.slots[rig.slotIndex(slotName)];
                const std::string where = "animation \"" + p.animation.name + "\", slot \"" + slotName + "\"";
                // Starts from the setup state and then follows the last key written. With a setup
                // alpha of 1, a key giving only alpha 0.5 followed by one giving only visible
                // false leaves the second hidden with alpha 0.5. Time and easing are taken from
                // each key and are not carried over.
                SlotKey held{0, slot.display, slot.visible, slot.alpha, engine::Easing{}};
                std::vector<SlotKey> out;
                for (const auto& k : keys) {
                    SlotKey key = held;
                    key.time = k.key.time;
                    key.easing = k.key.easing;
                    if (k.hasDisplay) key.display = displayIndex(slot, k.display, p.file, where);
                    if (k.hasVisible) key.visible = k.key.visible;
                    if (k.hasAlpha) key.alpha = k.key.alpha;
                    out.push_back(key);
                    held = key;
                }
                p.animation.slots[slotName] = out;
            }
            rig.animations.push_back(p.animation);
        }
        return rig;
    }
};

}  // namespace

Rig Rig::load(const std::string& path) {
    Builder b;
    b.merge(path, 0);
    return b.finish(path);
}

int Rig::boneIndex(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Searches the finished list, which is empty while files are being merged; the builder uses
// pendingSlot until then.
int Rig::slotIndex(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Names are unique in a loaded rig, since mergeAnimations replaces an animation of the same name.
int Rig::animationIndex(const std::string& name) const {
    for (size_t i = 0; i < animations.size(); ++i) {
        if (animations[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace mascots
