#pragma once

namespace engine {
class Host;
}

namespace app {

class Game;

/// Makes the flow open a PauseMenu on PAUSE_GAME and adds the `pauseMenu` part of `dump state`
/// ({open, credits}), read from `game` for as long as it lives.
void installPauseMenu(engine::Host& host, Game& game);

}  // namespace app
