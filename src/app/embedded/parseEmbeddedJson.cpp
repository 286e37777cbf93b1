/*
 * Parses an embedded field as JSON and turns a parse error into one that names the field and its
 * entry.
 */
#include "app/embedded/parseEmbeddedJson.h"

#include "app/embedded/EmbeddedData.h"

#include "engine/core/JsonRead.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace app {

nlohmann::json parseEmbeddedJson(const EmbeddedData& data, std::string_view field) {
    // Read outside the try block, since the error for a missing field already carries the field's
    // name.
    const std::string text = data.text(field);
    try {
        return engine::parseJson(text);
    } catch (const engine::JsonError& e) {
        throw std::runtime_error("Embedded data " + std::string(field) + " (" + data.entryName(field) +
                                 ") is not valid JSON: " + e.what());
    }
}

nlohmann::json parseEmbeddedJson(std::string_view field) {
    return parseEmbeddedJson(EmbeddedData::builtIn(), field);
}

}  // namespace app
