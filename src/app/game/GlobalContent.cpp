/*
 * Restores the process-wide settings to their starting values and reports a selection of them as
 * JSON, reading the stage size and scale from the stage description, which reset also replaces.
 */
#include "app/game/GlobalContent.h"

#include "framework/utils/StageDescription.h"

#include <nlohmann/json.hpp>

namespace app {

void GlobalContent::reset() {
    framework::StageDescription::install({});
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
    // An unset mode or theme is written as JSON null, so its key is present in the report either
    // way.
    auto optional = [](const std::optional<std::string>& v) {
        return v ? nlohmann::json(*v) : nlohmann::json();
    };
    const auto& stage = framework::StageDescription::current();
    return {{"STAGE_WIDTH", stage.width},
            {"STAGE_HEIGHT", stage.height},
            {"SCALE_FACTOR", stage.scaleFactor},
            {"currentMode", optional(currentMode)},
            {"currentTheme", optional(currentTheme)},
            {"firstCharacterAppearance", firstCharacterAppearance},
            {"VERSION_NUMBER", VERSION_NUMBER}};
}

}  // namespace app
