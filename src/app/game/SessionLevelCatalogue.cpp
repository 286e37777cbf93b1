/*
 * Tracks level progress in memory: finishing levels moves a frontier, and the frontier limits
 * which level can be selected.
 */
#include "app/game/SessionLevelCatalogue.h"

namespace app {

SessionLevelCatalogue::SessionLevelCatalogue(const nlohmann::json& catalogue) {
    if (catalogue.is_object() && catalogue.contains("levels") && catalogue["levels"].is_array())
        _levels = catalogue["levels"];
}

bool SessionLevelCatalogue::setCurrentLevel(int level) {
    if (level < 0 || level > _lastUnlockedLevel || level >= levelCount()) return false;
    _currentLevel = level;
    return true;
}

std::optional<nlohmann::json> SessionLevelCatalogue::getLevelData(int level) const {
    if (level < 0 || level >= levelCount()) return std::nullopt;
    return _levels[static_cast<std::size_t>(level)];
}

void SessionLevelCatalogue::finishLevel(int level) {
    if (level < 0 || level >= levelCount()) return;
    _finishedPending = true;
    // Replaying a level below the frontier leaves it alone, and it stops at the last index: with 3
    // levels, finishing level 2 keeps it at 2.
    if (_lastUnlockedLevel <= level && level < levelCount() - 1) _lastUnlockedLevel = level + 1;
}

}  // namespace app
