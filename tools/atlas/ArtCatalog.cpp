/*
 * Turns the JSON art descriptions into atlas and single-picture jobs, checking them on the way.
 * The public readers load a file, hand the parsed JSON to a private counterpart and turn leftover
 * JSON library errors into runtime_error with the path in front. Both kinds of job build their
 * pictures through the same entry reader, so the rules for name, svg and parameters are the same.
 * An atlas may also pull in pictures from another description, which makes reading atlases
 * recursive.
 */
#include "ArtCatalog.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace atlas {
namespace {

nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot open");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": not valid JSON (" + e.what() + ")");
    }
}

ArtEntry readEntry(const nlohmann::json& j, const std::string& path) {
    // The order matters: operator[] on a const JSON object must not be used with a missing key, so
    // each contains comes before the lookup.
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("svg") ||
        !j["svg"].is_string())
        throw std::runtime_error(path + ": every picture needs a string \"name\" and \"svg\"");
    ArtEntry e;
    e.name = j["name"].get<std::string>();
    e.svg = j["svg"].get<std::string>();
    if (j.contains("params")) {
        if (!j["params"].is_object())
            throw std::runtime_error(path + ": " + e.name + ": \"params\" must be an object");
        // Parameters end up as text either way. A number keeps its JSON spelling, so 3 becomes "3"
        // and 0.5 becomes "0.5"; booleans, null, arrays and nested objects are refused.
        for (const auto& [k, v] : j["params"].items()) {
            if (v.is_string())
                e.params[k] = v.get<std::string>();
            else if (v.is_number())
                e.params[k] = v.dump();
            else
                throw std::runtime_error(path + ": " + e.name + ": parameter " + k +
                                         " must be a string or number");
        }
    }
    return e;
}

}  // namespace

AtlasJob ArtCatalog::readAtlas(const std::string& path) {
    // Catches type errors raised by the library, such as a "from" that is not a string. The
    // runtime_errors thrown by the checks below already carry a path and pass through unchanged,
    // including those from a nested atlas, which name that other file.
    try {
        return readAtlasJson(readJson(path), path);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

AtlasJob ArtCatalog::readAtlasJson(const nlohmann::json& j, const std::string& path) {
    if (!j.is_object() || !j.contains("atlas") || !j["atlas"].is_string() || !j.contains("images") ||
        !j["images"].is_array())
        throw std::runtime_error(path + ": needs \"atlas\" (string) and \"images\" (array)");
    AtlasJob job;
    job.atlas = j["atlas"].get<std::string>();
    for (const auto& e : j["images"]) {
        // {"from": "other_atlas.json", "prefix": "worldmap_blimbo_"}: the pictures of another atlas
        // description whose names start with the prefix, so that a companion atlas never drifts
        // from the pictures it repeats.
        if (e.is_object() && e.contains("from")) {
            // "from" is relative to the folder of the description that holds it, not to the
            // working directory.
            const std::string other =
                (std::filesystem::path(path).parent_path() / e["from"].get<std::string>()).string();
            if (!std::filesystem::exists(other))
                throw std::runtime_error(path + ": " + other + " does not exist");
            // Compares the files themselves, so a self-reference is found even when the two paths
            // are spelt differently.
            if (std::filesystem::equivalent(other, path))
                throw std::runtime_error(path + ": an atlas cannot take pictures from itself");
            // Without a prefix the string is empty, every name matches, and the whole other atlas
            // is taken.
            const std::string prefix = e.value("prefix", std::string());
            size_t found = 0;
            // The loop keeps the temporary job alive, so its entries can be moved out. That job
            // already has its own "from" items resolved, so borrowed pictures can be borrowed
            // again. Searching backwards from position 0 tests only the start of the name.
            for (ArtEntry& a : readAtlas(other).images)
                if (a.name.rfind(prefix, 0) == 0) {
                    job.images.push_back(std::move(a));
                    ++found;
                }
            // A prefix that matches nothing is an error, so a misspelt one or a renamed group of
            // pictures cannot silently leave the atlas short.
            if (found == 0)
                throw std::runtime_error(path + ": " + other + " has no picture starting with \"" + prefix +
                                         "\"");
            continue;
        }
        job.images.push_back(readEntry(e, path));
    }
    return job;
}

std::vector<SingleJob> ArtCatalog::readSingles(const std::string& path) {
    try {
        return readSinglesJson(readJson(path), path);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

std::vector<SingleJob> ArtCatalog::readSinglesJson(const nlohmann::json& j, const std::string& path) {
    if (!j.is_array()) throw std::runtime_error(path + ": must be an array of pictures");
    std::vector<SingleJob> jobs;
    for (const auto& item : j) {
        SingleJob s;
        s.entry = readEntry(item, path);
        // readEntry has already made sure that item is an object. Absent keys leave the defaults
        // of SingleJob in place, while a given "scales" replaces the default list as a whole.
        if (item.contains("format")) s.format = item["format"].get<std::string>();
        if (item.contains("out")) s.out = item["out"].get<std::string>();
        if (item.contains("scales")) s.scales = item["scales"].get<std::vector<double>>();
        if (s.format != "png" && s.format != "jpg")
            throw std::runtime_error(path + ": " + s.entry.name + ": format must be png or jpg");
        if (s.out != "textures" && s.out != "embedded")
            throw std::runtime_error(path + ": " + s.entry.name + ": out must be textures or embedded");
        if (s.scales.empty()) throw std::runtime_error(path + ": " + s.entry.name + ": no scale");
        jobs.push_back(std::move(s));
    }
    return jobs;
}

std::string ArtCatalog::scaleDir(double scale) {
    // Stream output drops trailing zeros, which std::to_string would keep: 0.5 gives "0.5x", not
    // "0.500000x".
    std::ostringstream ss;
    ss << scale << "x";
    return ss.str();
}

}  // namespace atlas
