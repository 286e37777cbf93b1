#pragma once

namespace app {

/// The precision level's score keeper. A perfect answer counts as a right answer; any other adds its
/// error in whole kilometres to the summed distance. The stars, written into ScoreManager after every
/// answer, are 2 while the summed distance stays at or below the level's threshold and 1 above it;
/// addSuccessAll (every question answered perfectly) gives 3.
///
/// A perfect answer counts as no error: after one, the stars are those of the summed distance as
/// well, so a play cut short by time up after perfect answers only is not a lost one.
class PrecisionLevelScore {
public:
    /// Sets the running score to 0. `thresholdKm`: the level record's `scoring`[0].
    explicit PrecisionLevelScore(int thresholdKm);

    void addAnswerPerfect();
    /// `distance`: the answer's error in whole kilometres (a negative one counts as 0).
    void addAnswer(int distance);
    /// Every question was answered perfectly: 3 stars.
    void addSuccessAll();

    /// Consecutive perfect answers.
    int combo() const { return _combo; }
    /// Perfect answers.
    int rightAnswers() const { return _rightAnswers; }
    /// Whole kilometres of the other answers, summed.
    long long distanceSum() const { return _distanceSum; }
    int thresholdKm() const { return _thresholdKm; }
    /// Answers of either kind.
    int answers() const { return _answers; }

private:
    void _scoreFromDistance();

    int _thresholdKm;
    int _combo = 0;
    int _rightAnswers = 0;
    int _answers = 0;
    long long _distanceSum = 0;
};

}  // namespace app
