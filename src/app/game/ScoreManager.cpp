/*
 * Keeps one star count within 0 to 3, so a written 5 is kept as 3 and a -1 as 0.
 */
#include "app/game/ScoreManager.h"

#include <algorithm>

namespace app {

namespace {
constexpr int MAX_STARS = 3;
}

ScoreManager::ScoreManager()
    : framework::SingleInstance<ScoreManager>(
          "Instantiation failed: Use ScoreManager.instance instead of new.") {}

ScoreManager::~ScoreManager() = default;

void ScoreManager::setCurrentScore(int stars) {
    _currentScore = std::clamp(stars, 0, MAX_STARS);
}

void ScoreManager::resetAllScores() {
    _currentScore = 0;
}

}  // namespace app
