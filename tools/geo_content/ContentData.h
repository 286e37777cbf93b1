#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geo/MapArt.h"

namespace geo_content {

/// A country, a capital, a monument or a mountain with its parsed position.
struct Place {
    std::string name;
    std::string type;  // "CO" for countries, else the record's code
    std::string country;
    double longitude = 0;
    double latitude = 0;
    int difficulty = 0;
};

/// The difficulty rule of the country records (assets/geography/source/difficulty.json).
struct DifficultyRule {
    /// Stage units per map-local unit at the base view.
    double baseViewScale = 0;
    /// Lowest score of difficulty 1, 2 and 3; below the last one, 4.
    std::vector<double> thresholds;
    double familiarBonus = 0;
    std::set<std::string> familiar;
};

struct Region {
    std::string name;
    double longitude = 0;
    double latitude = 0;
    double longitudeWidth = 0;
    std::map<std::string, double> padding;
};

/// Everything the content check looks at, loaded from the source tree and the application
/// directory, or built by hand in tests.
struct ContentData {
    std::vector<Place> countries;
    std::vector<Place> placeable;  // capitals, monuments, mountains
    std::vector<Region> regions;
    std::size_t culturalCount = 0;
    nlohmann::json levels = nlohmann::json::array();
    /// Language -> merged table (fixed keys and geography keys).
    std::map<std::string, std::map<std::string, std::string>> translations;
    /// Language -> keys of the geography tables alone, with the file each came from.
    std::map<std::string, std::map<std::string, std::string>> geographyKeys;
    std::optional<geo::MapArt> mapArt;
    /// Country name -> continent (a region name); element name -> its continent where it is not its
    /// country's. Empty: continents are not checked.
    std::map<std::string, std::string> continents;
    std::map<std::string, std::string> elementContinents;
    /// The difficulty rule and the population of every country (millions). An empty population
    /// table: difficulties are not checked.
    DifficultyRule difficultyRule;
    std::map<std::string, double> population;
    /// Shape name -> its land colour on the world picture (-1 for none). Empty: not checked.
    std::map<std::string, int> landColours;
    /// Files the application directory must carry under licences/.
    std::vector<std::string> licences;
    /// Whether a file exists under the application directory ("textures/1x/game/...").
    std::function<bool(const std::string&)> pictureExists;
    /// Pixel width of such a picture, 0 when unreadable.
    std::function<int(const std::string&)> pictureWidth;

    /// Reads the geography files, the catalogue and the translation tables of `sourceDir`, and the
    /// map art and pictures of the application directory `appDir`. A missing or malformed file
    /// throws std::runtime_error naming it.
    static ContentData load(const std::string& sourceDir, const std::string& appDir);
};

}  // namespace geo_content
