/*
 * Builds the top of an end panel for the quiz: a tick beside "right / total", plus a stamp when
 * the whole play was right. The constructor copies the figures from the level once, so fadeIn
 * works from those copies and never goes back to the level. From there control runs through
 * callbacks: the line fades in, then the stamp may land, then a delayed call signals the end.
 */
#include "app/game/levels/quizz_level/QuizzLevelEndPanelTop.h"

#include "app/display/PerfectStamp.h"
#include "app/display/UiTexture.h"
#include "app/game/levels/quizz_level/QuizzLevel.h"
#include "app/game/levels/quizz_level/QuizzLevelScore.h"
#include "app/game/ui/Combo.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

namespace app {

QuizzLevelEndPanelTop::QuizzLevelEndPanelTop(Level& level) {
    setName("quizzLevelEndPanelTop");
    // For another kind of level the cast gives null and the members keep their initial values.
    if (auto* quiz = dynamic_cast<QuizzLevel*>(&level)) {
        _questions = quiz->questions();
        // The score keeper is null until play has started.
        if (const QuizzLevelScore* score = quiz->scoreHandler()) {
            _rightAnswers = score->rightAnswers();
            // The first test matters when there are no questions: a combo of 0 would equal 0 and
            // count as perfect.
            _perfect = _questions > 0 && score->combo() == _questions;
        }
    }
}

QuizzLevelEndPanelTop::~QuizzLevelEndPanelTop() = default;

void QuizzLevelEndPanelTop::fadeIn() {
    // A second call would add the children again and signal the end twice.
    if (_shown) return;
    _shown = true;
    auto& clock = framework::GameClock::get();

    // 1. Only measures: the panel's size.
    _frame = std::make_shared<engine::Quad>(FRAME_WIDTH, FRAME_HEIGHT, 0xFFFFFF);
    _frame->setName("panelFrame");
    _frame->setAlpha(0);
    addChild(_frame);

    // 2. The tick and "n / N", centred on the frame.
    _line = std::make_shared<engine::Sprite>();
    _line->setName("scoreLine");
    auto tick = std::make_shared<engine::Image>(uiTexture(TICK_TEXTURE));
    tick->setName("scoreTick");
    tick->setPivotY(static_cast<float>(framework::half(tick->height())));
    // With the pivot at mid-height, a tick 40 high is centred on y 40; the count shares that y, so
    // both centres line up.
    tick->setY(tick->height());
    _line->addChild(tick);
    auto count = std::static_pointer_cast<engine::TextField>(
        makeText(1, 1, std::to_string(_rightAnswers) + " / " + std::to_string(_questions),
                 Fonts::simplyfont_title, TEXT_SIZE, TEXT_COLOR, "scoreCount"));
    count->setAutoSize(engine::AutoSize::Both);
    count->setPivotY(static_cast<float>(framework::half(count->height())));
    count->setPosition(tick->x() + tick->width() + TEXT_GAP, tick->y());
    _line->addChild(count);
    // Taken once both children are in, as the width depends on them.
    _line->setPivotX(static_cast<float>(framework::half(_line->width())));
    _line->setPosition(static_cast<float>(framework::half(FRAME_WIDTH)), LINE_Y);
    _line->setAlpha(0);
    addChild(_line);

    clock.tween(*_line, LINE_FADE_DURATION,
                {.alpha = 1.0f, .onComplete = [this] {
                     auto& gameClock = framework::GameClock::get();
                     // 3. Every answer right: the stamp.
                     if (_perfect) {
                         _stamp = PerfectStamp::create(FRAME_WIDTH);
                         addChild(_stamp);
                         PerfectStamp::stampIn(*_stamp, engine::Transitions::EASE_IN_OUT_BACK);
                     }
                     // 4.
                     gameClock.delayCall([this] { _dispatchEnd(); }, COMPLETE_DELAY, lifetime());
                 }});
}

}  // namespace app
