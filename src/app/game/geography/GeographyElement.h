#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

/// Visibility margins of a region's view, in stage units; a missing side takes the map's default.
struct RegionPadding {
    std::optional<double> left;
    std::optional<double> right;
    std::optional<double> top;
    std::optional<double> bottom;
};

/// One record of the geography files, as parsed. Which fields are filled depends on the file:
/// countries have name, position and difficulty; placeable and cultural elements name, type,
/// position and country; regions name, position, longitudeWidth, padding and elements.
struct GeographyElement {
    std::string name;
    /// The record's type code ("CITY", "MN", "MT", "CU", "ET", "TR"); empty for countries and regions,
    /// whose files carry none.
    std::string type;
    /// "[longitude,latitude]" exactly as in the file (empty when the record has none).
    std::string position;
    /// Name of the country the element belongs to; empty for countries and regions.
    std::string country;
    /// Countries: 1 (well known) to 4 (small or little-known); 0 elsewhere.
    int difficulty = 0;
    /// Regions: degrees of longitude from the centre to either side of the view; 0 when missing.
    double longitudeWidth = 0;
    RegionPadding padding;
    /// Regions: lists of element names carried by the file; the game does not read them.
    std::vector<std::vector<std::string>> elements;
};

}  // namespace app
