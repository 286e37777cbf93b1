#include "app/LevelServices.h"

#include "app/Game.h"
#include "app/game/ScoreManager.h"
#include "app/screens/screen_game/ScreenGame.h"
#include "app/tuto/TutoManager.h"
#include "app/utils/StateParts.h"

#include <nlohmann/json.hpp>

namespace app {

void installLevelServices() {
    ScoreManager::destroyInstance();
    ITutoManager::install(std::make_shared<TutoManager>());
    Game::services().resetAllScores = [] { ScoreManager::instance().resetAllScores(); };
    ScreenGame::installState();
    // Read when asked, so the part holds nothing of the run.
    StateParts::add("score", [] { return nlohmann::json(ScoreManager::instance().currentScore()); });
}

}  // namespace app
