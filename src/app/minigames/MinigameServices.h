#pragma once

namespace app {

/// What a run needs of the minigames: no minigame asked for ahead of the flow, and the `minigame`
/// part of `dump state`.
void installMinigameServices();

}  // namespace app
