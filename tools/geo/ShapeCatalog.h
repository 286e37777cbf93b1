#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace geo {

/// The authored list of shapes (assets/geography/source/shapes.tsv): which Natural Earth outlines
/// make each named shape, and which shapes are country records.
class ShapeCatalog {
public:
    struct Entry {
        std::string name;
        std::string iso;
        /// 1 to 4 for a country record; 0 for a territory that has a shape but no record.
        int difficulty = 0;
        std::vector<std::string> outlines;
        std::string englishName;

        bool isCountry() const { return difficulty > 0; }
    };

    /// Throws std::runtime_error naming the file and line on a malformed row.
    static ShapeCatalog load(const std::string& path);

    const std::vector<Entry>& entries() const { return _entries; }
    const Entry* find(std::string_view name) const;

private:
    std::vector<Entry> _entries;
};

}  // namespace geo
