#pragma once

#include "framework/utils/SingleInstance.h"

namespace app {

/// The single holder of the running score of a level: its stars, 0 to 3. Each gameplay's score
/// keeper writes them after every answer; the level reads them when it ends and sets them back to 0.
/// Points are not kept.
class ScoreManager : public framework::SingleInstance<ScoreManager> {
public:
    /// Constructing it other than through `instance()` throws.
    ScoreManager();
    ~ScoreManager();

    /// The stars of the play in progress, 0 until a score keeper sets them.
    int currentScore() const { return _currentScore; }
    /// Stars outside 0..3 are clamped: a keeper's slip never reaches the progress record.
    void setCurrentScore(int stars);
    /// Back to 0 (the player leaves the game flow).
    void resetAllScores();

private:
    int _currentScore = 0;
};

}  // namespace app
