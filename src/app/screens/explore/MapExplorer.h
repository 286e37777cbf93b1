#pragma once

namespace app {

class Game;

/// `mundora --explore-map`: the game started on the map explorer instead of the title screen.
class MapExplorer {
public:
    static constexpr const char* OPTION = "--explore-map";

    MapExplorer() = delete;
    /// Whether the command line asks for the explorer.
    static bool requested(int argc, const char* const* argv);
    /// Makes the explorer the screen `game`'s first load ends on (before the game starts).
    static void openFirst(Game& game);
    /// Runs the game on the explorer; the other options are the game's (`--headless`, `--script`...).
    static int run(int argc, char** argv);
};

}  // namespace app
