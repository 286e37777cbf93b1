#pragma once

#include "framework/utils/AssetEntry.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace app {

class EmbeddedAnimationSet;
class EmbeddedData;

/// Process-wide settings and state: class-level fields only. The stage size and the texture scale
/// are the stage description's (framework::StageDescription, through GameContext::stage()).
class GlobalContent {
public:
    GlobalContent() = delete;

    static constexpr double MAX_RESOLUTION = 512;
    static constexpr const char* MODE_GAME = "MODE_GAME";
    static constexpr const char* BASEBALL = "baseball";
    static constexpr const char* SAVANNA = "savanna";
    static constexpr const char* CORRIDA = "corrida";
    static constexpr const char* DEFAULT_SCREEN = "screenTitle";
    static inline const std::vector<std::string> AVAILABLE_LANGUAGES{"en", "es", "fr", "pt", "zh"};

    /// Mode of the play in progress; nullopt when none.
    static inline std::optional<std::string> currentMode;
    /// Theme of the minigame in progress; nullopt when none.
    static inline std::optional<std::string> currentTheme;
    static inline bool firstCharacterAppearance = true;
    /// The parsed asset manifest.
    static inline framework::AssetManifest ASSETS_DATA;
    static inline const EmbeddedAnimationSet* EMBEDDED_ASSETS = nullptr;
    static inline const EmbeddedData* EMBEDDED_DATA = nullptr;
    static inline std::string VERSION_NUMBER = "1.0.10";
    /// The application's install directory (with a trailing "/").
    static inline std::string APP_DIR;

    /// Back to the initial values, the stage description's too (a new run in the same process: tests).
    static void reset();
    /// The fields that `dump state` reports, with the stage description's STAGE_WIDTH, STAGE_HEIGHT
    /// and SCALE_FACTOR.
    static nlohmann::json toJson();
};

}  // namespace app
