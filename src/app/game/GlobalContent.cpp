#include "app/game/GlobalContent.h"

#include <nlohmann/json.hpp>

namespace app {

void GlobalContent::reset() {
    SCALE_FACTOR = 1;
    STAGE_WIDTH = 1024;
    STAGE_HEIGHT = 768;
    currentMode.reset();
    currentTheme.reset();
    firstCharacterAppearance = true;
    ASSETS_DATA.clear();
    EMBEDDED_ASSETS = nullptr;
    EMBEDDED_DATA = nullptr;
    VERSION_NUMBER = "1.0.10";
    APP_DIR.clear();
}

nlohmann::json GlobalContent::toJson() {
    auto optional = [](const std::optional<std::string>& v) {
        return v ? nlohmann::json(*v) : nlohmann::json();
    };
    return {{"STAGE_WIDTH", STAGE_WIDTH},
            {"STAGE_HEIGHT", STAGE_HEIGHT},
            {"SCALE_FACTOR", SCALE_FACTOR},
            {"currentMode", optional(currentMode)},
            {"currentTheme", optional(currentTheme)},
            {"firstCharacterAppearance", firstCharacterAppearance},
            {"VERSION_NUMBER", VERSION_NUMBER}};
}

std::string GlobalContent::scaleDirectory() {
    return framework::scaleToString(SCALE_FACTOR);
}

}  // namespace app
