#include "app/embedded/parseEmbeddedJson.h"

#include "app/embedded/EmbeddedData.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace app {

nlohmann::json parseEmbeddedJson(const EmbeddedData& data, std::string_view field) {
    const std::string text = data.text(field);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("Embedded data " + std::string(field) + " (" + data.entryName(field) +
                                 ") is not valid JSON: " + e.what());
    }
}

nlohmann::json parseEmbeddedJson(std::string_view field) {
    return parseEmbeddedJson(EmbeddedData::builtIn(), field);
}

}  // namespace app
