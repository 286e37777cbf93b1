/*
 * Turns the JSON manifest into lists of asset entries, derives store names, sound tags and file
 * paths from them, and compares lists by entry name. Parsing hands each array element to
 * AssetEntry::fromJson, which checks its field types; the derived values are then computed from
 * the stored fields at each call. A JSON null survives parsing as a marked entry and throws only
 * when a comparison meets it.
 */
#include "framework/utils/AssetEntry.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace framework {

namespace {

const char* const NULL_ASSET = "You have a null asset, check your _assetsByScreen";

// An absent or null field counts as false, but a value of another type, such as 1 or "true",
// throws instead of being converted.
bool flag(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    throw std::runtime_error(std::string("the field ") + key + " is not a boolean");
}

bool endsWithDigit(const std::string& s) {
    // The cast matters: std::isdigit is undefined for a negative char, which a non-ASCII name can
    // contain.
    return !s.empty() && std::isdigit(static_cast<unsigned char>(s.back()));
}

}  // namespace

std::string AssetEntry::assetName() const {
    auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string AssetEntry::extension() const {
    if (!type.empty()) return type;
    return isAudio() ? "mp3" : "png";
}

bool AssetEntry::joinsFamily() const {
    const std::string n = assetName();
    // With `family` set, "hit2" joins while "hit1" and "hit" do not; the digit test also keeps
    // back() off an empty name.
    return family && endsWithDigit(n) && n.back() != '1';
}

bool AssetEntry::opensFamily() const {
    return !joinsFamily();
}

std::string AssetEntry::soundTag() const {
    const std::string n = assetName();
    // Just one digit is cut, so "hit1" and "hit2" share the tag "hit".
    if (family && endsWithDigit(n)) return n.substr(0, n.size() - 1);
    return n;
}

std::string AssetEntry::soundPath(const std::string& base) const {
    return base + "/" + name + "." + extension();
}

std::string AssetEntry::texturePath(const std::string& base, const std::string& scale) const {
    return base + "/" + scale + "x/" + name + "." + extension();
}

std::string AssetEntry::atlasDescriptorPath(const std::string& base, const std::string& scale) const {
    return base + "/" + scale + "x/" + name + ".xml";
}

AssetEntry AssetEntry::fromJson(const nlohmann::json& entry) {
    AssetEntry e;
    // Must come before the object check, which would reject a null.
    if (entry.is_null()) {
        e.isNull = true;
        return e;
    }
    if (!entry.is_object()) throw std::runtime_error("an asset entry must be an object");
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string() || name->get<std::string>().empty())
        throw std::runtime_error("an asset entry needs a name");
    e.name = name->get<std::string>();
    e.atlas = flag(entry, "atlas");
    e.sound = flag(entry, "sound");
    e.music = flag(entry, "music");
    e.mipmap = flag(entry, "mipmap");
    e.family = flag(entry, "family");
    e.play = flag(entry, "play");
    auto type = entry.find("type");
    if (type != entry.end() && !type->is_null()) {
        if (!type->is_string()) throw std::runtime_error("the type of " + e.name + " is not a string");
        e.type = type->get<std::string>();
    }
    return e;
}

AssetList assetListDifference(const AssetList* first, const AssetList* second) {
    AssetList out;
    if (!first) return out;
    // Returns a plain copy without looking for nulls, so marked entries can reach the caller here.
    if (!second || second->empty()) return *first;
    // Checked up front because the search below stops at its first match and would miss a null
    // after it.
    for (const auto& s : *second)
        if (s.isNull) throw std::logic_error(NULL_ASSET);
    for (const auto& f : *first) {
        if (f.isNull) throw std::logic_error(NULL_ASSET);
        bool found = false;
        for (const auto& s : *second)
            if (s.name == f.name) {
                found = true;
                break;
            }
        if (!found) out.push_back(f);
    }
    return out;
}

std::string scaleToString(double scale) {
    char buf[32];
    // %g drops trailing zeros, so 1 prints as "1" and texture paths get "1x", not "1.000000x".
    std::snprintf(buf, sizeof buf, "%g", scale);
    return buf;
}

}  // namespace framework

namespace framework {

AssetManifest parseAssetManifest(const nlohmann::json& manifest) {
    if (!manifest.is_object()) throw std::runtime_error("The asset manifest is not a JSON object");
    AssetManifest out;
    for (auto it = manifest.begin(); it != manifest.end(); ++it) {
        if (!it.value().is_array())
            throw std::runtime_error("The asset manifest's list " + it.key() + " is not an array");
        AssetList list;
        std::size_t index = 0;
        for (const auto& entry : it.value()) {
            try {
                list.push_back(AssetEntry::fromJson(entry));
            } catch (const std::runtime_error& e) {
                // Rethrown with the list's key and the entry's zero-based position, which fromJson
                // does not know.
                throw std::runtime_error("The asset manifest's list " + it.key() + ", entry " +
                                         std::to_string(index) + ": " + e.what());
            }
            ++index;
        }
        out[it.key()] = std::move(list);
    }
    return out;
}

}  // namespace framework
