/*
 * Runs the game so that it opens on the map explorer. The run method strips its own option from
 * the arguments, builds the host and the game entry, and hands the game to an installer once the
 * root is created. The installer polls once a frame until the title screen is active, then loads
 * the explorer's pictures and switches screens. A state provider reports the explorer's state, or
 * null while none is current.
 */
#include "app/screens/explore/MapExplorer.h"

#include "app/Game.h"
#include "app/Mundora.h"
#include "app/game/GlobalContent.h"
#include "app/screens/explore/ScreenExploreMap.h"

#include "framework/utils/ScreenLoader.h"

#include "engine/core/Lifetime.h"
#include "engine/host/Host.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/ScreenNavigator.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <vector>

namespace app {

namespace {

// The explorer needs the world picture only.
framework::AssetList explorerAssets() {
    framework::AssetList list;
    if (auto it = GlobalContent::ASSETS_DATA.find(Game::SCREEN_GAME); it != GlobalContent::ASSETS_DATA.end())
        for (const auto& entry : it->second)
            if (entry.assetName().rfind("mappemonde_", 0) == 0) list.push_back(entry);
    return list;
}

// Registers the explorer with the game's navigator once Game has started, and moves to it as soon as
// the first screen is shown. Game's start-up is watched once a frame: it owns its own notifications.
class Installer {
public:
    ~Installer() { stop(); }

    void install(Game& game) {
        _game = &game;
        _task = engine::Runtime::instance().addFrameTask([this] { poll(); }, _life.token());
    }

private:
    void poll() {
        engine::ScreenNavigator* nav = _game ? _game->navigator() : nullptr;
        if (!nav) return;
        // Polling goes on until the title is active, so the screen may already have been added on
        // an earlier frame.
        if (!nav->hasScreen(ScreenExploreMap::ID))
            nav->addScreen(ScreenExploreMap::ID, framework::KelvoScreen::createNavigatorItem(
                                                     framework::KelvoScreen::factoryOf<ScreenExploreMap>()));
        if (nav->activeScreenID() != Game::SCREEN_TITLE) return;
        // Stopped before loading, so that the switch is requested once.
        stop();
        auto& loader = framework::ScreenLoader::instance();
        loader.setAssetsForScreen(ScreenExploreMap::ID, explorerAssets());
        loader.loadScreen(nullptr, ScreenExploreMap::ID);
    }
    void stop() {
        // Also runs from the destructor, when the runtime may be gone; a task id of 0 means
        // nothing is registered.
        if (_task && engine::Runtime::current()) engine::Runtime::current()->removeFrameTask(_task);
        _task = 0;
    }

    Game* _game = nullptr;
    int _task = 0;
    engine::Lifetime _life;
};

}  // namespace

bool MapExplorer::requested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], OPTION) == 0) return true;
    return false;
}

int MapExplorer::run(int argc, char** argv) {
    std::vector<char*> args;
    // The program name stays whatever it is: "game --explore-map --headless" becomes "game
    // --headless".
    for (int i = 0; i < argc; ++i)
        if (i == 0 || std::strcmp(argv[i], OPTION) != 0) args.push_back(argv[i]);
    engine::Host host(static_cast<int>(args.size()), args.data());
    if (!host.ok()) return host.run(nullptr);
    mundora entry(host);
    Installer installer;
    const int provider = host.addStateProvider("mapExplorer", []() -> nlohmann::json {
        if (ScreenExploreMap* screen = ScreenExploreMap::current()) return screen->state();
        return nullptr;
    });
    const int code = host.run([&](engine::Host&) {
        auto root = entry.createRoot();
        if (entry.game()) installer.install(*entry.game());
        return root;
    });
    host.removeStateProvider(provider);
    return code;
}

}  // namespace app
