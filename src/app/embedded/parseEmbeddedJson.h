#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace app {

class EmbeddedData;

/// Reads one field of the data set as UTF-8 text and parses it as JSON. A missing
/// field or a parse error throws std::runtime_error naming the field and its file.
nlohmann::json parseEmbeddedJson(const EmbeddedData& data, std::string_view field);

/// The same on the program's own data set.
nlohmann::json parseEmbeddedJson(std::string_view field);

}  // namespace app
