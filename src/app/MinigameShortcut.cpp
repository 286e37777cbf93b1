/*
 * Takes a run straight to one minigame. The constructor resolves the name and either refuses the
 * run or primes the minigame screen, makes it the first screen and adds a frame task. That task
 * moves the outcome from Waiting to Entered once the screen shows with its load over, and finish
 * turns the outcome into the exit code.
 */
#include "app/MinigameShortcut.h"

#include "app/Game.h"
#include "app/game/GlobalContent.h"
#include "app/minigames/Minigames.h"
#include "app/screens/ScreenMinigame.h"

#include "framework/utils/ScreenLoader.h"

#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/ScreenNavigator.h"

#include <cctype>
#include <iostream>

namespace app {

namespace {

std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string known() {
    std::string out;
    for (const auto& name : Minigames::names()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// The minigame screen's list followed by the minigame's own, as the flow asks for them.
framework::AssetList assetsFor(const std::string& name) {
    framework::AssetList list;
    const auto& manifest = GlobalContent::ASSETS_DATA;
    const std::string screen = Game::SCREEN_MINIGAME;
    if (auto it = manifest.find(screen); it != manifest.end()) list = it->second;
    // The second key is the screen's id, a hyphen and the lower-case name, so "Baseball" looks for
    // an id ending in "-baseball"; a key absent from the manifest adds nothing.
    if (auto it = manifest.find(screen + "-" + lower(name)); it != manifest.end())
        list.insert(list.end(), it->second.begin(), it->second.end());
    return list;
}

}  // namespace

MinigameShortcut::MinigameShortcut(engine::Host& host, Game& game, const std::string& name)
    : _host(host), _game(game) {
    const auto found = Minigames::find(name);
    if (!found) {
        // Returning from here leaves _task at 0, so the destructor has no task to remove.
        _outcome = Outcome::Refused;
        engine::Log::warning("--minigame " + name + ": no minigame of that name (" + known() + ")");
        host.runtime().requestExit(REFUSED_EXIT_CODE);
        return;
    }
    _name = *found;
    // As after a level of the campaign.
    GlobalContent::currentMode = GlobalContent::MODE_GAME;
    ScreenMinigame::playNext(_name);
    // The lambda keeps its own copy of the name and so does not depend on this object's lifetime.
    game.setFirstScreen(
        {.id = Game::SCREEN_MINIGAME, .item = {}, .assets = [name = _name] { return assetsFor(name); }});
    _task = host.runtime().addFrameTask([this] { _onFrame(); }, _life.token());
}

MinigameShortcut::~MinigameShortcut() {
    _life.end();
    if (_task) _host.runtime().removeFrameTask(_task);
    // A run that ended before the screen showed leaves nothing for the next one.
    if (_outcome == Outcome::Waiting) ScreenMinigame::playNext("");
}

void MinigameShortcut::_onFrame() {
    if (_outcome != Outcome::Waiting) return;
    engine::ScreenNavigator* nav = _game.navigator();
    if (!nav || !framework::ScreenLoader::hasInstance()) return;
    if (nav->activeScreenID() == Game::SCREEN_MINIGAME && !framework::ScreenLoader::instance().loading())
        _outcome = Outcome::Entered;
}

int MinigameShortcut::finish(int code) {
    if (_outcome == Outcome::Refused) return REFUSED_EXIT_CODE;
    const auto& options = _host.options();
    if (options.script.empty() && (options.headless || options.nullRenderer)) {
        const double deadline = _host.time() + HEADLESS_TIMEOUT;
        // Frames must go on here, since only _onFrame, run as a frame task, can end the wait; a
        // quit request or the deadline also stops it.
        while (_outcome == Outcome::Waiting && !_host.quitRequested() && _host.time() < deadline)
            _host.advanceFrame();
        if (_outcome == Outcome::Waiting) {
            std::cerr << "mundora: --minigame " << _name << ": the minigame screen did not show within "
                      << HEADLESS_TIMEOUT << " s" << std::endl;
            return 1;
        }
    }
    return code;
}

}  // namespace app
