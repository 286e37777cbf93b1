/*
 * Turns tutorial names into new tutorial objects and leaves the question of availability to the
 * level manager.
 */
#include "app/tuto/TutoManager.h"

#include "app/game/LevelManager.h"
#include "app/tuto/DragLevelTuto.h"
#include "app/tuto/PrecisionLevelTuto.h"
#include "app/tuto/QuizzLevelTuto.h"

namespace app {

bool TutoManager::isAvailable(const std::string& name) const {
    return LevelManager::instance().isTutorialAvailable(name);
}

// Each call builds a fresh tutorial that shows nothing until `init` gives it a level.
std::shared_ptr<Tuto> TutoManager::createTuto(const std::string& name) {
    if (name == DRAG) return std::make_shared<DragLevelTuto>();
    if (name == QUIZZ) return std::make_shared<QuizzLevelTuto>();
    if (name == PRECISION) return std::make_shared<PrecisionLevelTuto>();
    return nullptr;
}

}  // namespace app
