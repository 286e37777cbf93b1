/*
 * Serves texts by key from one in-memory table, filled either from JSON handed to init or from a
 * data set entry picked by language. On the data set path the device's code is shortened by
 * normaliseLanguageCode, setLanguage settles which language is current, and loadTexts swaps in its
 * table for trans to read. The list of available languages has to be set before init to affect
 * that choice.
 */
#include "framework/utils/T.h"

#include "framework/utils/IDataSet.h"
#include "framework/utils/TranslationTable.h"

#include "engine/core/Log.h"
#include "engine/display/DropShadowFilter.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace framework {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    // std::toupper is undefined for negative values, so bytes above 127 go through unsigned char
    // first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string join(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : ",") + s;
    return out;
}

}  // namespace

T::T() : SingleInstance<T>("Instantiation failed: Use T.instance instead of new.") {}

std::string T::normaliseLanguageCode(std::string_view code) {
    std::string lang;
    for (char c : code) {
        // "pt_BR.UTF-8" stops at '_' and gives "pt"; an empty code gives an empty string.
        if (c == '-' || c == '_' || c == '.' || c == '@') break;
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lang;
}

void T::init(const IDataSet& data, const nlohmann::json* translations) {
    if (translations) {
        // _data is left untouched here, so without an earlier init on a data set a later
        // setLanguage records the language but keeps this table.
        takeTable(*translations, "the given translations");
        return;
    }
    _data = &data;
    if (_userLanguage.empty()) {
        std::string device = _deviceLanguage ? _deviceLanguage() : std::string();
        std::string code = normaliseLanguageCode(device);
        engine::Log::info("language " + code);
        setLanguage(code);
    } else {
        loadTexts();
    }
}

void T::setLanguage(const std::string& language) {
    const bool available = std::find(_availableLanguages.begin(), _availableLanguages.end(), language) !=
                           _availableLanguages.end();
    const std::string chosen = available ? language : std::string(DEFAULT_LANGUAGE);
    engine::Log::info("available languages " + join(_availableLanguages) + " => " + chosen);
    if (chosen == _userLanguage) return;
    _userLanguage = chosen;
    // Before init has supplied a data set the choice is only remembered; init then sees a
    // non-empty _userLanguage and loads its table directly.
    if (_data) loadTexts();
}

void T::loadTexts() {
    if (!_data) throw std::logic_error("T.loadTexts: no data set, call init first");
    std::string name = TABLE_PREFIX + _userLanguage;
    if (!_data->has(name)) name = std::string(TABLE_PREFIX) + DEFAULT_LANGUAGE;
    // Parsing finishes before the assignment, so a table that throws leaves the previous texts in
    // place.
    _table = parseTranslationTable(_data->text(name), name);
}

void T::takeTable(const nlohmann::json& table, const std::string& source) {
    _table = translationTexts(table, source);
}

void T::applyNativeDropShadow(engine::TextField& tf) {
    engine::DropShadowOptions shadow;
    shadow.distance = 0;
    shadow.color = 0x000000;
    shadow.alpha = 1;
    shadow.blurX = 6;
    shadow.blurY = 6;
    shadow.strength = 1.5f;
    tf.setDropShadow(shadow);
}

std::string T::trans(std::string_view tag) const {
    std::string key = upper(tag);
    auto it = _table.find(key);
    return it != _table.end() ? it->second : key;
}

}  // namespace framework
