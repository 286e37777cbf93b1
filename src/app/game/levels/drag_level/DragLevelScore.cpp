/*
 * Counts right answers and passes the stars they earn to ScoreManager, while a separate run of
 * all-right turns grows until a fail resets it.
 */
#include "app/game/levels/drag_level/DragLevelScore.h"

#include "app/game/ScoreManager.h"

namespace app {

DragLevelScore::DragLevelScore(int firstThreshold, int secondThreshold)
    : _firstThreshold(firstThreshold), _secondThreshold(secondThreshold) {
    ScoreManager::instance().setCurrentScore(0);
}

// With thresholds 6 and 10, 5 answers give 1 star, 6 give 2 and 10 give 3.
int DragLevelScore::starsFor(int rightAnswers) const {
    if (rightAnswers <= 0) return 0;
    if (rightAnswers < _firstThreshold) return 1;
    if (rightAnswers < _secondThreshold) return 2;
    return 3;
}

void DragLevelScore::addHintSuccess() {
    ++_rightAnswers;
    ScoreManager::instance().setCurrentScore(starsFor(_rightAnswers));
}

void DragLevelScore::addHintFail() {
    _turnCombo = 0;
}

void DragLevelScore::addTurnSuccess() {
    ++_turnCombo;
}

}  // namespace app
