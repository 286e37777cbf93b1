#pragma once

#include "framework/utils/AssetEntry.h"

namespace app {

class Game;

/// `mundora --explore-map`: the game started on the map explorer instead of the title screen.
class MapExplorer {
public:
    static constexpr const char* OPTION = "--explore-map";

    MapExplorer() = delete;
    /// Whether the command line asks for the explorer.
    static bool requested(int argc, const char* const* argv);
    /// The explorer's asset list: the game screen's world picture tiles and the atlases its controls are
    /// drawn from (read from the manifest, so after the game's start).
    static framework::AssetList assets();
    /// Makes the explorer the screen `game`'s first load ends on (before the game starts).
    static void openFirst(Game& game);
    /// Runs the game on the explorer; the other options are the game's (`--headless`, `--script`...).
    static int run(int argc, char** argv);
};

}  // namespace app
