#pragma once

#include "framework/utils/IDataSet.h"

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// The data files compiled into the program. A field is reached by its name
/// (`EmbeddedData::assets_json`...): either an entry of exactly that name, or the
/// one entry whose file name is the field's name with its last "_" made a "."
/// ("countries_json" finds "geography/countries.json").
class EmbeddedData : public framework::IDataSet {
public:
    static constexpr const char* translations_fr = "translations_fr";
    static constexpr const char* translations_zh = "translations_zh";
    static constexpr const char* translations_en = "translations_en";
    static constexpr const char* translations_es = "translations_es";
    static constexpr const char* translations_pt = "translations_pt";
    static constexpr const char* achievements_json = "achievements_json";
    static constexpr const char* assets_json = "assets_json";
    static constexpr const char* countries_json = "countries_json";
    static constexpr const char* positionnable_json = "positionnable_json";
    static constexpr const char* cultural_json = "cultural_json";
    static constexpr const char* regions_json = "regions_json";

    /// The set compiled into this program; lives for the whole run.
    static const EmbeddedData& builtIn();

    /// A set of one's own (tests): entry name to bytes.
    explicit EmbeddedData(std::map<std::string, std::string> files);

    bool has(std::string_view field) const override;
    /// The field's bytes as text; throws std::runtime_error naming the field when absent.
    std::string text(std::string_view field) const override;
    /// The field's bytes; an empty span when absent.
    std::span<const unsigned char> bytes(std::string_view field) const;
    /// The name of the entry a field resolves to ("" when none).
    std::string entryName(std::string_view field) const;
    /// Every entry name, in table order.
    std::vector<std::string> names() const;

private:
    struct View {
        std::string name;
        const unsigned char* data;
        std::size_t size;
    };
    EmbeddedData() = default;
    const View* find(std::string_view field) const;

    std::vector<View> _entries;
    std::map<std::string, std::string> _owned;
};

}  // namespace app
