/*
 * Reads the JSON and TSV content files of the source tree into one ContentData value, adds the map
 * art of the application directory, and supplies two functions that look up pictures there. The
 * load drives everything: each JSON file is parsed, its record list picked out, and its records
 * turned into typed values by the helpers above it. Only form is judged here; whether names,
 * places and texts agree with each other is left to the code that uses the result. The helpers
 * start their errors with the file's path, and an exception ends the load, so no half-filled value
 * reaches the caller. Land colours are computed from the outlines and the shape table rather than
 * read.
 */
#include "ContentData.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "geo/BorderGraph.h"
#include "geo/ShapeCatalog.h"
#include "geo/TopoJson.h"

namespace geo_content {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The JSON library's parse_error is not a std::runtime_error, so it is rethrown as one here, with
// the path in front, to keep the promise made in the header.
json readJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(path.string() + ": not valid JSON: " + e.what());
    }
}

// Returns a reference into `root`, so the caller must keep the parsed document in a named variable
// for as long as it walks the list.
const json& listOf(const json& root, const char* key, const fs::path& path) {
    if (!root.is_object() || !root.contains(key) || !root[key].is_array())
        throw std::runtime_error(path.string() + ": expected an object whose \"" + key +
                                 "\" key holds a list");
    return root[key];
}

// The position is a text that itself holds a JSON array, hence the second parse: "[2.5, 48]" gives
// lon 2.5 and lat 48. Longitude comes first. The outputs are written only after every check has
// passed.
void parsePosition(const json& record, const fs::path& path, double& lon, double& lat) {
    const std::string name = record.value("name", std::string("?"));
    if (!record.contains("position") || !record["position"].is_string())
        throw std::runtime_error(path.string() + ": " + name + " has no position text");
    json p;
    try {
        p = json::parse(record["position"].get<std::string>());
    } catch (const json::parse_error&) {
        throw std::runtime_error(path.string() + ": " + name + ": position is not a JSON array");
    }
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        throw std::runtime_error(path.string() + ": " + name + ": position is not [longitude, latitude]");
    lon = p[0].get<double>();
    lat = p[1].get<double>();
}

// Only the name and the position are required. A missing or wrongly typed type falls back to
// `defaultType`, a country to an empty text and a difficulty to 0, so a later check can report
// them instead of the load stopping.
Place parsePlace(const json& r, const fs::path& path, const char* defaultType) {
    if (!r.is_object() || !r.contains("name") || !r["name"].is_string())
        throw std::runtime_error(path.string() + ": a record has no name");
    Place p;
    p.name = r["name"].get<std::string>();
    p.type = r.contains("type") && r["type"].is_string() ? r["type"].get<std::string>() : defaultType;
    p.country = r.contains("country") && r["country"].is_string() ? r["country"].get<std::string>() : "";
    p.difficulty =
        r.contains("difficulty") && r["difficulty"].is_number_integer() ? r["difficulty"].get<int>() : 0;
    parsePosition(r, path, p.longitude, p.latitude);
    return p;
}

// Reads just the first 24 bytes instead of decoding the picture. In a PNG the width is a
// big-endian 32-bit number at bytes 16 to 19, so 0, 0, 1, 0 there means 256. A file that is
// missing, shorter or lacks the PNG letters gives 0.
int pngWidth(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
    if (header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return 0;
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

}  // namespace

ContentData ContentData::load(const std::string& sourceDir, const std::string& appDir) {
    ContentData d;
    const fs::path src(sourceDir);
    const fs::path data = src / "assets/geography/data";

    const fs::path countries = data / "countries.json";
    const json countryRoot = readJson(countries);
    for (const auto& r : listOf(countryRoot, "countries", countries))
        d.countries.push_back(parsePlace(r, countries, "CO"));
    for (const char* file : {"capitals.json", "landmarks.json"}) {
        const fs::path path = data / file;
        const json root = readJson(path);
        for (const auto& r : listOf(root, "positionnable", path))
            d.placeable.push_back(parsePlace(r, path, ""));
    }
    const fs::path regions = data / "regions.json";
    const json regionRoot = readJson(regions);
    for (const auto& r : listOf(regionRoot, "regions", regions)) {
        Region region;
        region.name = r.value("name", std::string());
        parsePosition(r, regions, region.longitude, region.latitude);
        // A width of 0 stands for "not given"; RegionView then takes 45 degrees. Padding sides
        // that are absent or not numbers are likewise left out of the map, so the view's defaults
        // apply.
        region.longitudeWidth = r.contains("longitudeWidth") && r["longitudeWidth"].is_number()
                                    ? r["longitudeWidth"].get<double>()
                                    : 0;
        if (r.contains("padding") && r["padding"].is_object())
            for (const auto& [k, v] : r["padding"].items())
                if (v.is_number()) region.padding[k] = v.get<double>();
        d.regions.push_back(region);
    }
    const fs::path cultural = data / "cultural.json";
    const json culturalRoot = readJson(cultural);
    d.culturalCount = listOf(culturalRoot, "cultural", cultural).size();

    const fs::path levels = src / "assets/levels/levels.json";
    const json levelRoot = readJson(levels);
    d.levels = listOf(levelRoot, "levels", levels);

    for (const char* lang : {"en", "es", "fr", "pt", "zh"}) {
        // Indexing creates the language's table at once, so all five languages have an entry even
        // when no text is found for them.
        auto& merged = d.translations[lang];
        const fs::path fixed = src / "assets/i18n" / (std::string(lang) + ".json");
        // The fixed table is optional: without the file the language starts from an empty object.
        // Values that are not texts are skipped here, whereas in the geography tables below they
        // end the load.
        const json fixedTable = fs::exists(fixed) ? readJson(fixed) : json::object();
        if (fixedTable.is_object())
            for (const auto& [k, v] : fixedTable.items())
                if (v.is_string()) merged.emplace(k, v.get<std::string>());
        // Appended, not prefixed: GCC 12 at -O2 warns falsely on a literal + std::string (-Wrestrict).
        const std::string suffix = std::string(".").append(lang).append(".json");
        for (const auto& entry : fs::directory_iterator(src / "assets/i18n/geo")) {
            const std::string file = entry.path().filename().string();
            // The length test comes first because the subtraction is unsigned and would wrap on a
            // shorter name. For "countries.en.json", 17 characters, the 8 of ".en.json" are
            // compared from position 9.
            if (file.size() <= suffix.size() ||
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const json table = readJson(entry.path());
            if (!table.is_object()) throw std::runtime_error(entry.path().string() + ": expected an object");
            for (const auto& [k, v] : table.items()) {
                if (!v.is_string())
                    throw std::runtime_error(entry.path().string() + ": " + k + " is not a text");
                // emplace keeps the value already present, so a fixed text wins over a geography
                // text with the same key. The key is still recorded below with its file, even when
                // its text was not taken.
                merged.emplace(k, v.get<std::string>());
                d.geographyKeys[lang].emplace(k, file);
            }
        }
    }

    const fs::path source = src / "assets/geography/source";
    const fs::path continents = source / "continents.json";
    const json continentRoot = readJson(continents);
    try {
        // The file lists names under each continent; the map is turned round to give the continent
        // of a name. A name listed under two continents keeps the one visited last.
        for (const auto& [continent, names] : continentRoot.at("continents").items())
            for (const auto& n : names) d.continents[n.get<std::string>()] = continent;
        for (const auto& [name, continent] : continentRoot.at("elements").items())
            d.elementContinents[name] = continent.get<std::string>();
    } catch (const json::exception& e) {
        throw std::runtime_error(continents.string() + ": " + e.what());
    }
    const fs::path rule = source / "difficulty.json";
    const json ruleRoot = readJson(rule);
    try {
        d.difficultyRule.baseViewScale = ruleRoot.at("baseViewScale").get<double>();
        d.difficultyRule.thresholds = ruleRoot.at("thresholds").get<std::vector<double>>();
        d.difficultyRule.familiarBonus = ruleRoot.at("familiarBonus").get<double>();
        for (const auto& n : ruleRoot.at("familiar")) d.difficultyRule.familiar.insert(n.get<std::string>());
    } catch (const json::exception& e) {
        throw std::runtime_error(rule.string() + ": " + e.what());
    }
    const fs::path population = source / "population.tsv";
    {
        std::ifstream in(population);
        if (!in) throw std::runtime_error(population.string() + ": cannot be read");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const auto tab = line.find('\t');
            try {
                // Thrown only to reach the handler below, so a line without a tab and a number
                // that std::stod rejects give the same message, quoting the line.
                if (tab == std::string::npos) throw std::invalid_argument("no tab");
                d.population[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
            } catch (const std::exception&) {
                throw std::runtime_error(population.string() + ": bad line \"" + line + "\"");
            }
        }
    }
    // The colours the world picture gives its regions, from the same outlines and shapes.
    const geo::TopoJson topo = geo::TopoJson::load((source / "countries-50m.json").string());
    const geo::BorderGraph graph(topo, geo::ShapeCatalog::load((source / "shapes.tsv").string()));
    const std::vector<int> colours = graph.landColours();
    // Colours run parallel to the graph's regions, so the same index serves both. Regions that are
    // not shapes get no entry.
    for (std::size_t r = 0; r < graph.regions().size(); ++r)
        if (graph.regions()[r].isShape) d.landColours[graph.regions()[r].name] = colours[r];
    // The licences the application directory carries: "SOURCE<TAB>NAME" lines.
    const fs::path licences = src / "assets/licences/licences.tsv";
    {
        std::ifstream in(licences);
        if (!in) throw std::runtime_error(licences.string() + ": cannot be read");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const auto tab = line.find('\t');
            if (tab == std::string::npos) throw std::runtime_error(licences.string() + ": bad line \"" + line + "\"");
            // Only the name after the first tab is kept; the source before it is dropped.
            d.licences.push_back(line.substr(tab + 1));
        }
    }

    const fs::path app(appDir);
    const fs::path mapArt = app / "embedded/geography/map_countries.bin";
    // Without this file mapArt stays empty, which lets the content load from an application
    // directory that has no map art.
    if (fs::exists(mapArt)) d.mapArt = geo::MapArt::load(mapArt.string());
    // Both functions hold their own copy of the directory, since the local `app` is gone once load
    // returns. They look at the disk at each call, not at load time.
    d.pictureExists = [app](const std::string& rel) { return fs::is_regular_file(app / rel); };
    d.pictureWidth = [app](const std::string& rel) { return pngWidth(app / rel); };
    return d;
}

}  // namespace geo_content
