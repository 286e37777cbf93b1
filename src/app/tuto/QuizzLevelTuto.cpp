#include "app/tuto/QuizzLevelTuto.h"

#include "app/game/levels/quizz_level/QuizzLevel.h"
#include "app/tuto/TutoPieces.h"

#include "framework/display/GameClock.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Image.h"

namespace app {

QuizzLevelTuto::QuizzLevelTuto() = default;

QuizzLevelTuto::~QuizzLevelTuto() {
    // The fades call back into this tutorial: they go with it even when it was never disposed.
    if (_finger) {
        framework::GameClock::get().removeTweens(_finger.get());
        _finger->removeFromParent();
    }
}

void QuizzLevelTuto::init(Level& level) {
    if (_level) return;
    _level = dynamic_cast<QuizzLevel*>(&level);
    if (!_level) return;
    _finger = makeTutoFinger();
    _level->addChild(_finger);
    _cycle();
}

float QuizzLevelTuto::_answerY(int answer) const {
    // The finger's tip (its bottom-left corner) sits a little into the answer button, so it follows
    // the buttons wherever the layout puts them.
    if (_level && _level->answerButton(answer)) return _level->answerY(answer) + FINGER_INTO_ANSWER;
    return ANSWER_Y[answer];
}

void QuizzLevelTuto::_cycle() {
    if (!_finger) return;
    _finger->setPosition(static_cast<float>(X_RATIO * framework::StageDescription::current().width), START_Y);
    _finger->setAlpha(0);
    _fade(0, FIRST_DELAY);
}

void QuizzLevelTuto::_fade(int answer, double delay) {
    if (!_finger) return;
    framework::GameClock::get().tween(
        *_finger, FADE_DURATION,
        {.transition = engine::Transitions::EASE_IN_OUT,
         .delay = delay,
         .alpha = 1.0f,
         .onStart =
             [this, answer] {
                 if (!_finger) return;
                 _finger->setY(_answerY(answer));
                 _finger->setAlpha(0);
             },
         .onComplete =
             [this, answer] {
                 if (answer + 1 < QuizzLevel::NB_POSSIBLE_ANSWERS)
                     _fade(answer + 1, 0);
                 else
                     _cycle();
             }});
}

void QuizzLevelTuto::dispose() {
    if (_finger) {
        framework::GameClock::get().removeTweens(_finger.get());
        const auto finger = std::move(_finger);
        finger->removeFromParent(true);
    }
    _level = nullptr;
    Tuto::dispose();
}

}  // namespace app
