#pragma once

namespace app {

/// The quiz's score keeper: right answers in a row (`combo`) and in all (`rightAnswers`), and the
/// stars they earn, written into ScoreManager after every right answer: 1 below the first threshold,
/// 2 below the second, else 3. The stars stay 0 until the first right answer.
class QuizzLevelScore {
public:
    /// Sets the current score of ScoreManager to 0. Thresholds are counted in right answers.
    QuizzLevelScore(int firstThreshold, int secondThreshold);

    /// One more right answer: the combo and the total grow and the stars follow.
    void addQuestionSuccess();
    /// A wrong answer: the combo starts again; the stars stay.
    void addQuestionFail();
    /// Every question answered right. The stars are already 3; nothing changes.
    void addSuccessAll();

    int combo() const { return _combo; }
    int rightAnswers() const { return _rightAnswers; }
    /// The stars `rightAnswers` right answers earn (0 for none).
    int stars() const { return starsFor(_rightAnswers); }
    int starsFor(int rightAnswers) const;

private:
    int _firstThreshold;
    int _secondThreshold;
    int _combo = 0;
    int _rightAnswers = 0;
};

}  // namespace app
