/*
 * Gives the flow its factory for pause menus and reports the open menu to the state providers.
 */
#include "app/PauseMenuServices.h"

#include "app/Game.h"
#include "app/screens/pause/PauseMenu.h"

#include "engine/host/Host.h"

#include <nlohmann/json.hpp>

namespace app {

void installPauseMenu(engine::Host& host, Game& game) {
    Game::services().createPauseMenu = [] { return std::make_shared<PauseMenu>(); };
    host.addStateProvider(
        "pauseMenu",
        [&game] {
            // The cast yields null when no PauseMenu is open, and both fields then read false.
            const auto* menu = dynamic_cast<const PauseMenu*>(game.pauseMenu());
            return nlohmann::json{{"open", menu != nullptr}, {"credits", menu && menu->creditsShown()}};
        },
        game.lifetime());
}

}  // namespace app
