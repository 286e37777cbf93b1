/*
 * Makes two static ScreenMinigame calls: the next-game request, then the state hook.
 */
#include "app/minigames/MinigameServices.h"

#include "app/screens/ScreenMinigame.h"

namespace app {

void installMinigameServices() {
    ScreenMinigame::playNext("");
    ScreenMinigame::installState();
}

}  // namespace app
