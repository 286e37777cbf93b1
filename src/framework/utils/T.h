#pragma once

#include "framework/utils/SingleInstance.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class TextField;
}

namespace framework {

class IDataSet;

/// The translation service: chooses the player's language once, from the
/// device's, and translates keys through that language's table.
class T : public SingleInstance<T> {
public:
    static constexpr const char* DEFAULT_LANGUAGE = "en";
    static constexpr const char* TABLE_PREFIX = "translations_";

    /// Constructing it other than through `instance()` throws.
    T();

    /// With `translations`, takes it as the table and does nothing else. Otherwise
    /// keeps `data` (which must outlive the service), chooses the language if none is
    /// chosen yet, and loads the table.
    void init(const IDataSet& data, const nlohmann::json* translations = nullptr);
    /// Makes `language` current when it is available, else "en"; reloads the table
    /// only when the language changed.
    void setLanguage(const std::string& language);
    /// Loads "translations_" + userLanguage from the data set (the English table
    /// when the set has none for it).
    void loadTexts();
    /// The text of a key, looked up upper-cased; the upper-cased key itself when the
    /// table lacks it.
    std::string trans(std::string_view tag) const;

    const std::string& userLanguage() const { return _userLanguage; }
    const std::vector<std::string>& availableLanguages() const { return _availableLanguages; }
    void setAvailableLanguages(std::vector<std::string> languages) {
        _availableLanguages = std::move(languages);
    }

    /// Where the device's language code comes from (default: the engine's runtime).
    void setDeviceLanguageSource(std::function<std::string()> source) { _deviceLanguage = std::move(source); }

    /// "zh-CN", "zh-TW" (any regional form) give "zh"; other codes keep their
    /// lower-cased language part ("fr-CA" gives "fr").
    static std::string normaliseLanguageCode(std::string_view code);

    /// The native drop shadow for texts drawn with the system font: black,
    /// opacity 1, distance 0, strength 1.5, blur 6 x 6; replaces an earlier one.
    static void applyNativeDropShadow(engine::TextField& tf);

private:
    const IDataSet* _data = nullptr;
    std::string _userLanguage;
    std::vector<std::string> _availableLanguages{"fr", "en", "it", "es", "de", "nl", "pt", "zh"};
    std::map<std::string, std::string> _table;
    std::function<std::string()> _deviceLanguage;

    void takeTable(const nlohmann::json& table, const std::string& source);
};

}  // namespace framework
