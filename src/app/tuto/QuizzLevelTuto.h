#pragma once

#include "app/tuto/Tuto.h"

#include <memory>

namespace engine {
class Image;
}

namespace app {

class QuizzLevel;

/// The quiz level's first play: a finger that appears in turn over the three answers, starting 3 s
/// after the first question shows, until the player touches an answer (the level ends it).
class QuizzLevelTuto : public Tuto {
public:
    static constexpr double FIRST_DELAY = 3;
    static constexpr double FADE_DURATION = 1;
    static constexpr float X_RATIO = 0.75f;
    static constexpr float START_Y = 180;
    /// Where the finger points when the level gives no answer buttons.
    static constexpr float ANSWER_Y[3] = {350, 475, 600};
    /// How far below an answer button's top the finger's tip points.
    static constexpr float FINGER_INTO_ANSWER = 50;

    QuizzLevelTuto();
    ~QuizzLevelTuto() override;

    void init(Level& level) override;
    void dispose() override;

    engine::Image* finger() const { return _finger.get(); }

private:
    QuizzLevel* _level = nullptr;
    std::shared_ptr<engine::Image> _finger;

    void _cycle();
    void _fade(int answer, double delay);
    float _answerY(int answer) const;
};

}  // namespace app
