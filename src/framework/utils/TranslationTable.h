#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <string_view>

namespace framework {

/// The texts of a translation table: a JSON object whose string values are the texts of their
/// keys (any other value is no text and is left out). Throws std::runtime_error naming `source`
/// when the table is not an object.
std::map<std::string, std::string> translationTexts(const nlohmann::json& table, const std::string& source);

/// The same read from the table's JSON text; throws std::runtime_error naming `source` when the
/// text is not JSON (or nested too deep) or not an object.
std::map<std::string, std::string> parseTranslationTable(std::string_view text, const std::string& source);

}  // namespace framework
