#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace atlas {

/// One picture of the art sources: an SVG (relative to the art root) and its template parameters.
struct ArtEntry {
    std::string name;
    std::string svg;
    std::map<std::string, std::string> params;
};

/// An atlas description (assets/art/atlases/*.json): {"atlas": "global/interfaces", "images": [...]}.
struct AtlasJob {
    std::string atlas;
    std::vector<ArtEntry> images;
};

/// A single texture or embedded picture (assets/art/singles.json, an array).
/// `out` is "textures" (written as textures/<s>x/<name>.<format> for each scale) or "embedded"
/// (written as embedded/<name>.png, at the first of `scales` only).
struct SingleJob {
    ArtEntry entry;
    std::string format = "png";
    std::string out = "textures";
    std::vector<double> scales{1.0, 0.5};
};

/// Reads the art descriptions. Errors name the file and the entry.
class ArtCatalog {
public:
    static AtlasJob readAtlas(const std::string& path);
    static std::vector<SingleJob> readSingles(const std::string& path);
    /// Directory name of a scale: 1 -> "1x", 0.5 -> "0.5x".
    static std::string scaleDir(double scale);

private:
    static AtlasJob readAtlasJson(const nlohmann::json& j, const std::string& path);
    static std::vector<SingleJob> readSinglesJson(const nlohmann::json& j, const std::string& path);
};

}  // namespace atlas
