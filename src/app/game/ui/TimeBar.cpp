/*
 * Counts a time limit down on enter-frame events and shows what is left as a cropped fill and a
 * turning hand. init() or start() sets the limit, _onEnterFrame() takes the passed time off while
 * _counting is set, and _showRatio() redraws the fill. Counting begins only with a limit above 0
 * and while _timeUp is false; init() and start() leave that flag as it is. The shake is separate:
 * a tween on the game clock moves the whole sprite, whether or not the bar is counting.
 */
#include "app/game/ui/TimeBar.h"

#include "app/display/UiTexture.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Tween.h"
#include "engine/core/Rng.h"
#include "engine/display/EnterFrameEvent.h"
#include "engine/display/Image.h"
#include "engine/display/Texture.h"

#include <algorithm>
#include <numbers>

namespace app {

namespace {
// Where the pictures sit: the ropes above the bar, the green fill inside the frame, the hand on the
// clock's centre.
constexpr float ROPES_OFFSET_X = -10;
constexpr float ROPES_Y = -80;
constexpr float FULL_X = 60;
constexpr float HAND_PIVOT_X = 6, HAND_PIVOT_Y = 14;
constexpr float HAND_X = 33, HAND_Y = 47;
constexpr float GROUP_Y = 20;
constexpr float HAND_STEP = static_cast<float>(std::numbers::pi / 180);  // one degree a frame
}  // namespace

TimeBar::TimeBar() {
    setName("timebar");
    setTouchable(false);
    addEventListener(
        engine::Event::ENTER_FRAME, [this](engine::Event& e) { _onEnterFrame(e); }, lifetime());
}

TimeBar::~TimeBar() = default;

void TimeBar::init(int requestedTime) {
    _build();
    _requestedTime = std::max(0, requestedTime);
    _millisecondsToGo = _requestedTime;
    _carry = 0;
    _showRatio(1);
}

void TimeBar::_build() {
    // A second init() replaces the old pictures rather than stacking new ones on top of them.
    if (_group) {
        removeChildren(true);
        _ropes.reset();
        _full.reset();
        _hand.reset();
        _group.reset();
    }
    _ropes = std::make_shared<engine::Image>(uiTexture(ROPES_TEXTURE));
    _ropes->setPosition(static_cast<float>(-framework::half(_ropes->width())) + ROPES_OFFSET_X, ROPES_Y);
    addChild(_ropes);

    _group = std::make_shared<engine::Sprite>();
    _group->addChild(std::make_shared<engine::Image>(uiTexture(EMPTY_TEXTURE)));
    _full = std::make_shared<engine::Image>(uiTexture(FULL_TEXTURE));
    _full->setX(FULL_X);
    _group->addChild(_full);
    _hand = std::make_shared<engine::Image>(uiTexture(HAND_TEXTURE));
    _hand->setPivotX(HAND_PIVOT_X);
    _hand->setPivotY(HAND_PIVOT_Y);
    _hand->setPosition(HAND_X, HAND_Y);
    _group->addChild(_hand);
    // The group's width comes from its children, so it can be centred on the bar's x only after
    // they are all in.
    _group->setPosition(static_cast<float>(-framework::half(_group->width())), GROUP_Y);
    addChild(_group);
}

void TimeBar::start(int requestedTime) {
    _enabled = true;
    if (!_group) _build();
    // Zero keeps the limit and the time left, so a plain start() goes on from where init() or a
    // pause left them. A negative time becomes a limit of 0, with which the test below does not
    // begin counting.
    if (requestedTime != 0) {
        _requestedTime = std::max(0, requestedTime);
        _millisecondsToGo = _requestedTime;
        _carry = 0;
        _showRatio(1);
    }
    if (_requestedTime > 0 && !_timeUp) _counting = true;
}

void TimeBar::pause() {
    _counting = false;
}

void TimeBar::resume() {
    if (_requestedTime != 0 && _enabled && !_timeUp) _counting = true;
}

void TimeBar::setEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) pause();
}

float TimeBar::ratio() const {
    // The fill's horizontal scale is the only place the ratio is kept; before the pictures are
    // built it reads 0.
    return _full ? _full->scaleX() : 0.0f;
}

void TimeBar::_showRatio(float ratio) {
    if (!_full) return;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    // The right-hand corners of the texture move in together with the scale, so the fill is cut
    // off rather than squeezed: at 0.25 the left quarter of the picture is drawn at a quarter of
    // the width.
    _full->setTexCoords(1, ratio, 0);
    _full->setTexCoords(3, ratio, 1);
    _full->setScaleX(ratio);
}

void TimeBar::_onEnterFrame(engine::Event& e) {
    if (!_counting) return;
    const auto* frame = dynamic_cast<engine::EnterFrameEvent*>(&e);
    const double passed = frame ? frame->passedTime() * 1000.0 : 0.0;
    const int before = _millisecondsToGo;
    // Whole milliseconds come off; the fraction is kept for the next frames, so the level lasts its
    // time whatever the frame rate.
    const double elapsed = passed + _carry;
    // With frames of 16.7 ms, the first takes off 16 and carries 0.7; the second has 17.4, takes
    // off 17 and carries 0.4.
    const int whole = static_cast<int>(elapsed);
    _carry = elapsed - whole;
    _millisecondsToGo -= whole;
    if (_hand) _hand->setRotation(_hand->rotation() - HAND_STEP);
    if (_millisecondsToGo > 0) {
        _showRatio(static_cast<float>(_millisecondsToGo) / static_cast<float>(_requestedTime));
        // Looking at both sides of the step raises the warning on the crossing alone: 15010 to
        // 14993 raises it, 14993 to 14976 does not. A limit of 15000 or less starts at or below
        // the step and so gives no warning.
        if (before > TIME_MIN_STEP && _millisecondsToGo <= TIME_MIN_STEP)
            dispatchEventWith(TIME_ALMOST_ELAPSED);
        return;
    }
    // A long frame can take off more than was left, so the count is brought back to exactly 0.
    _millisecondsToGo = 0;
    if (!_timeUp) {
        // Set before the event goes out, so a listener that calls start() or resume() already
        // finds the time up.
        _timeUp = true;
        dispatchEventWith(TIME_ELAPSED);
    }
}

void TimeBar::shake() {
    auto& clock = framework::GameClock::get();
    // A running shake has moved the bar off its place, so only its tween is dropped and the first
    // origin is kept. Reading the position again here would let the bar drift with repeated
    // shakes.
    if (_shaking)
        clock.removeTweens(static_cast<engine::DisplayObject*>(this));
    else
        _shakeOrigin = {x(), y()};
    _shaking = true;
    const auto offset = [] {
        return static_cast<float>(engine::Rng::random() * 2 * SHAKE_AMPLITUDE - SHAKE_AMPLITUDE);
    };
    _shakeTargets.clear();
    for (int i = 0; i < SHAKE_MOVES; ++i) {
        const float dx = offset(), dy = offset();
        _shakeTargets.push_back({_shakeOrigin.x + dx, _shakeOrigin.y + dy});
    }
    // The moves run one after another within one tween, so a frame longer than a move never
    // stretches the shake.
    _shakeProgress = 0;
    // One tween of 21 * 0.02 = 0.42 seconds drives all the moves.
    auto tween = std::make_shared<engine::Tween>(*this, SHAKE_MOVES * SHAKE_MOVE_DURATION);
    tween->animate([this] { return _shakeProgress; }, [this](float p) { _shakeTo(p); }, 1.0f);
    tween->setOnComplete([this] {
        setPosition(_shakeOrigin.x, _shakeOrigin.y);
        _shaking = false;
    });
    clock.add(tween);
}

void TimeBar::_shakeTo(float progress) {
    _shakeProgress = progress;
    const float moves = progress * SHAKE_MOVES;
    const int move = std::min(SHAKE_MOVES - 1, static_cast<int>(moves));
    const float along = std::min(1.0f, moves - static_cast<float>(move));
    const engine::Point from = move == 0 ? _shakeOrigin : _shakeTargets[static_cast<size_t>(move - 1)];
    const engine::Point to = _shakeTargets[static_cast<size_t>(move)];
    setPosition(from.x + (to.x - from.x) * along, from.y + (to.y - from.y) * along);
}

// Repeats the work of the completion callback, since the tween is taken off before it can finish.
void TimeBar::stopShake() {
    if (!_shaking) return;
    framework::GameClock::get().removeTweens(static_cast<engine::DisplayObject*>(this));
    setPosition(_shakeOrigin.x, _shakeOrigin.y);
    _shaking = false;
}

}  // namespace app
