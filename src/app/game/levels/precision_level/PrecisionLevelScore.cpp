/*
 * Counts answers and sums their errors, and after each answer writes the resulting star score
 * straight into ScoreManager.
 */
#include "app/game/levels/precision_level/PrecisionLevelScore.h"

#include "app/game/ScoreManager.h"

#include <algorithm>

namespace app {

PrecisionLevelScore::PrecisionLevelScore(int thresholdKm) : _thresholdKm(thresholdKm) {
    ScoreManager::instance().setCurrentScore(0);
}

void PrecisionLevelScore::addAnswerPerfect() {
    ++_rightAnswers;
    ++_combo;
    ++_answers;
    _scoreFromDistance();
}

void PrecisionLevelScore::addAnswer(int distance) {
    _combo = 0;
    ++_answers;
    _distanceSum += std::max(distance, 0);
    _scoreFromDistance();
}

void PrecisionLevelScore::addSuccessAll() {
    // Overwrites the 1 or 2 the last answer wrote, so an answer added afterwards would undo it.
    ScoreManager::instance().setCurrentScore(3);
}

void PrecisionLevelScore::_scoreFromDistance() {
    ScoreManager::instance().setCurrentScore(_distanceSum > _thresholdKm ? 1 : 2);
}

}  // namespace app
