#include "app/LevelShortcut.h"

#include "app/Game.h"

#include "framework/utils/ScreenLoader.h"

#include "engine/host/Host.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/ScreenNavigator.h"

#include <iostream>
#include <string>

namespace app {

LevelShortcut::LevelShortcut(engine::Host& host, Game& game, int level)
    : _host(host), _game(game), _level(level) {
    game.setFirstScreen({.id = Game::SCREEN_WORLDMAP, .item = {}, .assets = {}});
    _task = host.runtime().addFrameTask([this] { _onFrame(); }, _life.token());
}

LevelShortcut::~LevelShortcut() {
    _life.end();
    if (_task) _host.runtime().removeFrameTask(_task);
}

void LevelShortcut::_onFrame() {
    if (_outcome != Outcome::Waiting) return;
    engine::ScreenNavigator* nav = _game.navigator();
    if (!nav || !framework::ScreenLoader::hasInstance()) return;
    auto& loader = framework::ScreenLoader::instance();
    // Asked: the game screen counts as entered as soon as it is the active screen, even if a refused
    // level has already asked the loader for the world map again.
    if (_asked) {
        if (nav->activeScreenID() == Game::SCREEN_GAME) _outcome = Outcome::Entered;
        return;
    }
    if (loader.loading()) return;
    if (nav->activeScreenID() != Game::SCREEN_WORLDMAP || !nav->activeScreen()) return;
    _asked = true;
    // The world map's own request: Game answers it (or logs that the level is locked).
    nav->activeScreen()->dispatchEventWith(Game::CHOOSE_LEVEL, true, ChooseLevelData{_level});
    if (loader.lastLoadedScreen() != Game::SCREEN_GAME) {
        _outcome = Outcome::Refused;
        _host.requestQuit();
    }
}

int LevelShortcut::finish(int code) {
    const auto& options = _host.options();
    if (options.script.empty() && (options.headless || options.nullRenderer)) {
        const double deadline = _host.time() + HEADLESS_TIMEOUT;
        while (_outcome == Outcome::Waiting && !_host.quitRequested() && _host.time() < deadline)
            _host.advanceFrame();
        if (_outcome == Outcome::Waiting) {
            std::cerr << "mundora: --level " << _level << ": the game screen did not show within "
                      << HEADLESS_TIMEOUT << " s" << std::endl;
            return 1;
        }
    }
    return _outcome == Outcome::Refused ? REFUSED_EXIT_CODE : code;
}

}  // namespace app
