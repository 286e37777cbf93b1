/*
 * Turns JSON text into a flat map of strings in two steps: parseTranslationTable decodes the text,
 * and translationTexts, which also serves already decoded JSON, filters it.
 */
#include "framework/utils/TranslationTable.h"

#include "engine/core/JsonRead.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace framework {

std::map<std::string, std::string> translationTexts(const nlohmann::json& table, const std::string& source) {
    if (!table.is_object()) throw std::runtime_error("Translation table " + source + " is not a JSON object");
    std::map<std::string, std::string> texts;
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it.value().is_string()) texts[it.key()] = it.value().get<std::string>();
    return texts;
}

std::map<std::string, std::string> parseTranslationTable(std::string_view text, const std::string& source) {
    nlohmann::json table;
    try {
        table = engine::parseJson(text);
    } catch (const engine::JsonError& e) {
        // Rethrown as std::runtime_error so that callers handle one exception type for bad syntax
        // and wrong shape alike.
        throw std::runtime_error("Translation table " + source + " is not valid JSON: " + e.what());
    }
    return translationTexts(table, source);
}

}  // namespace framework
