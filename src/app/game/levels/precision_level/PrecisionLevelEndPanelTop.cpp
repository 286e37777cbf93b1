/*
 * Builds two rows, each a pin image with a text beside it, and reveals them one after the other.
 * The constructor copies the results out of the level, so the later steps work on those copies and
 * not on the level. fadeIn builds both rows transparent through _line, then chains the green fade,
 * the red fade and a delay, each started by the end of the step before. The last step calls
 * _dispatchEnd and, when the combo covers every question, adds the stamp.
 */
#include "app/game/levels/precision_level/PrecisionLevelEndPanelTop.h"

#include "app/display/UiTexture.h"
#include "app/game/display/Pin.h"
#include "app/game/levels/precision_level/PrecisionLevel.h"
#include "app/game/levels/precision_level/PrecisionLevelScore.h"
#include "app/game/ui/Combo.h"
#include "app/utils/Fonts.h"

#include "framework/display/GameClock.h"
#include "framework/utils/FM.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

#include <numbers>

namespace app {

// The score keeper is null until the play starts, so the counters then keep their zero defaults,
// as they do when the cast fails.
PrecisionLevelEndPanelTop::PrecisionLevelEndPanelTop(Level& level) {
    setName("precisionPanel");
    if (auto* precision = dynamic_cast<PrecisionLevel*>(&level)) {
        _questions = precision->questions();
        if (const PrecisionLevelScore* score = precision->scoreHandler()) {
            _rightAnswers = score->rightAnswers();
            _combo = score->combo();
            _distanceSum = score->distanceSum();
        }
    }
}

PrecisionLevelEndPanelTop::~PrecisionLevelEndPanelTop() = default;

std::shared_ptr<engine::Sprite> PrecisionLevelEndPanelTop::_line(const char* pinTexture, float imageY,
                                                                 const std::string& text,
                                                                 const std::string& name) {
    auto line = std::make_shared<engine::Sprite>();
    line->setName(name);
    line->setTouchable(false);
    auto image = std::make_shared<engine::Image>(uiTexture(pinTexture));
    // With the pivot at mid-height, imageY is the pin's vertical centre, and the text below
    // centres on the same y.
    image->setPivotY(image->height() / 2);
    image->setY(imageY);
    image->setTouchable(false);
    line->addChild(image);

    engine::TextFormat format;
    format.font = framework::FM::instance().getFont(Fonts::simplyfont_title);
    format.size = TEXT_SIZE;
    format.color = 0xFFFFFF;
    format.hAlign = engine::HAlign::Left;
    auto field = std::make_shared<engine::TextField>(1, 1, text, format);
    field->setName(name + "Text");
    // The field starts at 1 by 1 and takes its size from the text, so this must come before
    // fieldHeight is read for the pivot.
    field->setAutoSize(engine::AutoSize::Both);
    field->setTouchable(false);
    field->setPivotY(field->fieldHeight() / 2);
    field->setPosition(image->x() + image->width() + GAP, image->y());
    if (framework::FM::instance().getLanguage() == "zh") framework::T::applyNativeDropShadow(*field);
    line->addChild(field);

    // Measured once both children are in, so that the x a caller sets is the middle of pin and
    // text together.
    line->setPivotX(line->getBounds(line.get()).width / 2);
    line->setAlpha(0);
    return line;
}

void PrecisionLevelEndPanelTop::fadeIn() {
    if (_started) return;
    _started = true;
    const auto& t = framework::T::instance();
    // 2. Perfect answers.
    const float greenHeight = uiTexture(Pin::ANSWER_TEXTURE)->height();
    // Counts of 0 and 1 take the singular key, 2 and above the plural.
    _greenLine =
        _line(Pin::ANSWER_TEXTURE, greenHeight,
              std::to_string(_rightAnswers) + " " + t.trans(_rightAnswers <= 1 ? PERFECT_KEY : PERFECTS_KEY),
              "perfectLine");
    _greenLine->setX(GREEN_LINE_X);
    addChild(_greenLine);
    // 3. The summed distance of the others, below.
    _redLine = _line(Pin::GUESS_TEXTURE, greenHeight + greenHeight + GAP,
                     std::to_string(_distanceSum) + KM_SUFFIX, "distanceLine");
    // GAP counts twice here, once inside the row and once in its position: with a texture height
    // of 60, the pin centres lie at 60 and 160.
    _redLine->setPosition(RED_LINE_X, _greenLine->y() + GAP);
    addChild(_redLine);
    // 4.
    auto& clock = framework::GameClock::get();
    clock.tween(*_greenLine, LINE_FADE_DURATION,
                {.alpha = 1.0f, .onComplete = [this] {
                     auto& c = framework::GameClock::get();
                     c.tween(*_redLine, LINE_FADE_DURATION,
                             {.alpha = 1.0f, .onComplete = [this] {
                                  // Tied to the panel's lifetime because the callback uses this.
                                  framework::GameClock::get().delayCall(
                                      [this] {
                                          _dispatchEnd();
                                          // Without the check for zero, a panel with no questions
                                          // would match 0 to 0 and earn the stamp.
                                          if (_questions > 0 && _combo == _questions) _showStamp();
                                      },
                                      COMPLETE_DELAY, lifetime());
                              }});
                 }});
}

void PrecisionLevelEndPanelTop::_showStamp() {
    // The "Perfect!" stamp at the frame's top right corner.
    _stamp = std::make_shared<Combo>(framework::T::instance().trans(PERFECT_KEY));
    _stamp->setName("perfectStamp");
    _stamp->setPosition(FRAME_WIDTH - STAMP_MARGIN, 0);
    _stamp->setRotation(STAMP_DEGREES * std::numbers::pi_v<float> / 180);
    _stamp->setScale(STAMP_FROM_SCALE);
    _stamp->setAlpha(0);
    addChild(_stamp);
    // The back easing overshoots, so the scale briefly passes 2 at the start and drops under 0.5
    // before settling.
    framework::GameClock::get().tween(
        *_stamp, STAMP_DURATION,
        {.transition = engine::Transitions::EASE_IN_OUT_BACK, .scale = STAMP_SCALE, .alpha = 1.0f});
}

}  // namespace app
