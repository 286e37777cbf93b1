/*
 * Turns the number of right answers into 0 to 3 stars and hands the stars, not the number, to the
 * shared ScoreManager.
 */
#include "app/game/levels/quizz_level/QuizzLevelScore.h"

#include "app/game/ScoreManager.h"

namespace app {

QuizzLevelScore::QuizzLevelScore(int firstThreshold, int secondThreshold)
    : _firstThreshold(firstThreshold), _secondThreshold(secondThreshold) {
    ScoreManager::instance().setCurrentScore(0);
}

// With thresholds 5 and 8, 4 right answers give 1 star, 5 give 2 and 8 give 3: reaching a
// threshold already counts as passing it.
int QuizzLevelScore::starsFor(int rightAnswers) const {
    if (rightAnswers <= 0) return 0;
    if (rightAnswers < _firstThreshold) return 1;
    if (rightAnswers < _secondThreshold) return 2;
    return 3;
}

void QuizzLevelScore::addQuestionSuccess() {
    ++_combo;
    ++_rightAnswers;
    ScoreManager::instance().setCurrentScore(stars());
}

void QuizzLevelScore::addQuestionFail() {
    _combo = 0;
}

void QuizzLevelScore::addSuccessAll() {}

}  // namespace app
