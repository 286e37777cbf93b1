#pragma once

namespace app {

/// What a finished level reports with END_LEVEL, and what the game screen passes on with GAME_WIN or
/// FINISH_LEVEL once it has raised `score` to the stored best.
struct LevelResult {
    /// Stars, 0 to 3.
    int score = 0;
    /// True when the level played is the last one of the catalogue.
    bool gameWin = false;
};

}  // namespace app
