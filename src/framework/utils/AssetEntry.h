#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace framework {

/// One entry of a screen's asset list in the asset manifest.
struct AssetEntry {
    /// Path below the kind's base directory, without scale directory or extension
    /// ("title/title_background"). Two entries are the same asset when it is equal.
    std::string name;
    bool atlas = false;
    bool sound = false;
    bool music = false;
    /// File extension as given ("" when the manifest gives none).
    std::string type;
    bool mipmap = false;
    bool family = false;
    bool play = false;
    /// A null in the manifest's list (a programming error caught when the list is used).
    bool isNull = false;

    /// The part after the last "/": the name in the asset store and the sound's tag.
    std::string assetName() const;
    bool isAudio() const { return sound || music; }
    /// `type`, else "mp3" for sound and music, else "png".
    std::string extension() const;
    /// The tag a sound is registered under: a family member's family tag (the
    /// asset name without its last digit), else the asset name.
    std::string soundTag() const;
    /// A family member whose last character is not "1" joins its family's tag.
    bool joinsFamily() const;
    /// A family member whose last character is "1" (or a family of one) opens it.
    bool opensFamily() const;

    /// Paths relative to the application directory for a scale ("1" or "0.5").
    std::string soundPath(const std::string& base) const;
    std::string texturePath(const std::string& base, const std::string& scale) const;
    std::string atlasDescriptorPath(const std::string& base, const std::string& scale) const;

    /// Parses a manifest entry; a JSON null gives an entry marked isNull. Anything
    /// that is not an object with a string `name` throws std::runtime_error.
    static AssetEntry fromJson(const nlohmann::json& entry);
};

using AssetList = std::vector<AssetEntry>;

/// The entries of `first` whose name occurs in no entry of `second`, in order. A
/// null entry met while comparing with a non-empty list throws std::logic_error
/// "You have a null asset, check your _assetsByScreen".
AssetList assetListDifference(const AssetList* first, const AssetList* second);

/// A scale factor printed as a number: 1 gives "1", 0.5 gives "0.5".
std::string scaleToString(double scale);

}  // namespace framework

#include <map>

namespace framework {

/// The asset manifest: list name to entries.
using AssetManifest = std::map<std::string, AssetList>;

/// Parses the manifest object; a key that does not hold an array, or a bad
/// entry, throws std::runtime_error naming the key and the entry's position.
AssetManifest parseAssetManifest(const nlohmann::json& manifest);

}  // namespace framework
