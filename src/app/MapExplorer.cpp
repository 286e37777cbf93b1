/*
 * Starts the game on the map explorer instead of the title. run() strips the explorer's option,
 * builds the host and the root, and calls openFirst() before the game starts; the game later calls
 * assets() to pick what the explorer needs from the manifest.
 */
#include "app/MapExplorer.h"

#include "app/Game.h"
#include "app/Mundora.h"
#include "app/game/GlobalContent.h"
#include "app/screens/explore/ScreenExploreMap.h"

#include "engine/host/Host.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <vector>

namespace app {

framework::AssetList MapExplorer::assets() {
    framework::AssetList list;
    auto it = GlobalContent::ASSETS_DATA.find(Game::SCREEN_GAME);
    if (it == GlobalContent::ASSETS_DATA.end()) return list;
    for (const auto& entry : it->second) {
        const std::string name = entry.assetName();
        // Keeps names that begin with "mappemonde_" and two atlases: "mappemonde_3" passes, while
        // an entry named "game" passes only if it is an atlas.
        if (name.rfind("mappemonde_", 0) == 0 || (entry.atlas && (name == "game" || name == "interfaces")))
            list.push_back(entry);
    }
    return list;
}

void MapExplorer::openFirst(Game& game) {
    game.setFirstScreen({.id = ScreenExploreMap::ID,
                         .item = framework::KelvoScreen::createNavigatorItem(
                             framework::KelvoScreen::factoryOf<ScreenExploreMap>()),
                         .assets = &MapExplorer::assets});
}

bool MapExplorer::requested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], OPTION) == 0) return true;
    return false;
}

int MapExplorer::run(int argc, char** argv) {
    std::vector<char*> args;
    // Drops each occurrence of the option but keeps the program name at index 0, so the host sees
    // an ordinary command line.
    for (int i = 0; i < argc; ++i)
        if (i == 0 || std::strcmp(argv[i], OPTION) != 0) args.push_back(argv[i]);
    engine::Host host(static_cast<int>(args.size()), args.data());
    if (!host.ok()) return host.run(nullptr);
    mundora entry(host);
    const int provider = host.addStateProvider("mapExplorer", []() -> nlohmann::json {
        // Asked anew for each dump; null while no explorer exists.
        if (ScreenExploreMap* screen = ScreenExploreMap::current()) return screen->state();
        return nullptr;
    });
    const int code = host.run([&](engine::Host&) {
        auto root = entry.createRoot();
        // Game starts once the root is on the stage, straight on the explorer.
        if (Game* game = entry.game()) openFirst(*game);
        return root;
    });
    host.removeStateProvider(provider);
    return code;
}

}  // namespace app
