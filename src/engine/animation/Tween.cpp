/*
 * Moves a set of float properties from their starting values to their end values as time is fed
 * in. An advance is cut into steps that each stop at the end of a repetition, and the unused time
 * goes to the next step. Within a step the start callback comes first, then the property setters,
 * the update callback, and last the repeat or complete callback. The owner's token is checked
 * after the start and update callbacks, since either may end the target's life.
 */
#include "engine/animation/Tween.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A zero-length tween still runs once, as a jump to its end values.
constexpr double MIN_TIME = 0.0001;
// Bounds the carry-over loop of a huge step on a short repeating tween.
constexpr int MAX_STEPS_PER_ADVANCE = 10000;
}  // namespace

Tween::Tween(ITweenable& target, double time, Transition transition)
    : _target(&target),
      _owner(target.lifetime()),
      _targetKey(&target),
      _totalTime(std::max(MIN_TIME, time)),
      _transition(transition) {}

Tween::Tween(LifetimeToken owner, const void* targetKey, double time, Transition transition)
    : _owner(std::move(owner)),
      _targetKey(targetKey),
      _totalTime(std::max(MIN_TIME, time)),
      _transition(transition) {}

Tween::~Tween() = default;

// Changing the delay keeps the time already waited: with a delay of 2 and a time of -1.5, a new
// delay of 1 gives -1.5 + 2 - 1 = -0.5.
void Tween::setDelay(double seconds) {
    // A tween waits its delay as negative time, as long as it has not started.
    if (_currentCycle < 0) _currentTime = _currentTime + _delay - seconds;
    _delay = seconds;
}

void Tween::addProp(Prop prop) {
    _props.push_back(std::move(prop));
}

void Tween::animate(Property property, float endValue) {
    ITweenable* t = _target;
    // Tweens built from an owner token have no _target, so for them this call adds nothing.
    if (!t) return;  // standard properties need a tweenable target
    Prop p;
    p.get = [t, property] { return t->tweenValue(property); };
    p.set = [t, property](float v) { t->setTweenValue(property, v); };
    p.end = endValue;
    addProp(std::move(p));
}

void Tween::animate(std::function<float()> getter, std::function<void(float)> setter, float endValue) {
    if (!getter || !setter) return;
    Prop p;
    p.get = std::move(getter);
    p.set = std::move(setter);
    p.end = endValue;
    addProp(std::move(p));
}

void Tween::moveTo(float x, float y) {
    animate(Property::X, x);
    animate(Property::Y, y);
}

void Tween::scaleTo(float s) {
    animate(Property::ScaleX, s);
    animate(Property::ScaleY, s);
}

void Tween::fadeTo(float alpha) {
    animate(Property::Alpha, alpha);
}

void Tween::rotateTo(float radians) {
    animate(Property::Rotation, radians);
}

void Tween::advanceTime(double seconds) {
    if (seconds <= 0) return;
    double rest = seconds;
    for (int i = 0; i < MAX_STEPS_PER_ADVANCE && rest > 0 && !isFinished(); ++i) {
        double carry = 0;
        step(rest, carry);
        rest = carry;
    }
}

void Tween::step(double seconds, double& carryOver) {
    std::shared_ptr<Tween> keep;
    if (auto w = weak_from_this(); !w.expired()) keep = w.lock();  // callbacks may drop the last owner
    const double previous = _currentTime;
    const double restTime = _totalTime - _currentTime;
    // The rest includes any delay still to wait: at time -0.5 with a total of 1, a step of 2
    // leaves 2 - 1.5 = 0.5 to carry.
    carryOver = seconds > restTime ? seconds - restTime : 0;
    _currentTime += seconds;
    if (_currentTime <= 0) return;  // still in the delay
    if (_currentTime > _totalTime) _currentTime = _totalTime;

    if (_currentCycle < 0 && previous <= 0) {
        _currentCycle = 0;
        if (_onStart) _onStart();
        if (!_owner.alive()) return;
    }
    const double ratio = _currentTime / _totalTime;
    const bool reversed = _reverse && (_currentCycle % 2 == 1);
    // Reversing the ratio before easing replays the same curve backwards, rather than easing anew
    // from the end.
    _progress = _transition(reversed ? 1.0 - ratio : ratio);
    for (auto& p : _props) {
        // Read once, on the first step past the delay, so later repetitions start from the same
        // value and not from where the last one ended.
        if (!p.started) {
            p.start = p.get();
            p.started = true;
        }
        float v = p.start + static_cast<float>((p.end - p.start) * _progress);
        if (_roundToInt) v = std::round(v);
        p.set(v);
    }
    if (_onUpdate) _onUpdate();
    if (!_owner.alive()) return;

    if (previous < _totalTime && _currentTime >= _totalTime) {
        if (_repeatCount == 0 || _repeatCount > 1) {
            // Negative time makes the next cycle wait, as the first delay does. A count of 3 goes
            // to 2, then 1, and the third run completes.
            _currentTime = -_repeatDelay;
            _currentCycle++;
            if (_repeatCount > 1) _repeatCount--;
            if (_onRepeat) _onRepeat();
        } else {
            _done = true;
            carryOver = 0;
            if (_onComplete) _onComplete();
        }
    } else {
        carryOver = 0;
    }
}

}  // namespace engine
