#pragma once

namespace app {

/// The drag level's score keeper: the right answers of the level and the run of all-right turns.
/// After every right answer it writes the stars into ScoreManager from the level's two thresholds
/// [a, b]: 1 below a right answers, 2 below b, 3 from b on.
class DragLevelScore {
public:
    /// Sets ScoreManager's stars to 0.
    DragLevelScore(int firstThreshold, int secondThreshold);

    /// One more right answer, and the stars it gives.
    void addHintSuccess();
    /// A wrong answer breaks the run of all-right turns.
    void addHintFail();
    /// One more all-right turn in a row.
    void addTurnSuccess();

    int rightAnswers() const { return _rightAnswers; }
    int turnCombo() const { return _turnCombo; }
    /// The stars `rightAnswers` right answers give (0 for none).
    int starsFor(int rightAnswers) const;

private:
    int _firstThreshold;
    int _secondThreshold;
    int _rightAnswers = 0;
    int _turnCombo = 0;
};

}  // namespace app
