#pragma once

namespace app {

/// The payload of CHOOSE_LEVEL.
struct ChooseLevelData {
    int levelIndex = 0;
};

/// The names of the flow: the screen identifiers (also the keys of the asset manifest) and the flow
/// events. Screens raise the events (bubbling) and `Game` answers them, so a screen names them here
/// without depending on `Game`; `Game` inherits them (`Game::SCREEN_TITLE` is the same constant).
struct GameFlow {
    static constexpr const char* SCREEN_LOADING = "screenLoading";
    static constexpr const char* SCREEN_TITLE = "screenTitle";
    static constexpr const char* SCREEN_WORLDMAP = "screenWorldMap";
    static constexpr const char* SCREEN_GAME = "screenGame";
    static constexpr const char* SCREEN_MINIGAME = "screenMinigame";
    static constexpr const char* SCREEN_WIN = "screenWin";
    static constexpr const char* SCREEN_LOSE = "screenLose";
    /// The atlas: the map to wander freely, opened from the title.
    static constexpr const char* SCREEN_ATLAS = "screenAtlas";

    static constexpr const char* SELECT_GAME_MODE = "SELECT_GAME_MODE";
    /// The title's globe: load the atlas.
    static constexpr const char* OPEN_ATLAS = "OPEN_ATLAS";
    /// Data: ChooseLevelData (or an int), the level index.
    static constexpr const char* CHOOSE_LEVEL = "CHOOSE_LEVEL";
    /// Data: framework::KelvoScreen::PausableList, what the pause menu pauses.
    static constexpr const char* PAUSE_GAME = "PAUSE_GAME";
    static constexpr const char* RESUME_GAME = "RESUME_GAME";
    static constexpr const char* RETRY_GAME = "RETRY_GAME";
    static constexpr const char* FINISH_LEVEL = "FINISH_LEVEL";
    static constexpr const char* FINISH_MINIGAME = "FINISH_MINIGAME";
    static constexpr const char* BACK_TO_WORLDMAP = "BACK_TO_WORLDMAP";
    static constexpr const char* BACK_TO_TITLE = "BACK_TO_TITLE";
    static constexpr const char* GAME_WIN = "GAME_WIN";
    static constexpr const char* GAME_LOSE = "GAME_LOSE";
    static constexpr const char* LEAVE_GAME = "LEAVE_GAME";
};

}  // namespace app
