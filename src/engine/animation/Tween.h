#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/animation/ITweenable.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Lifetime.h"

namespace engine {

/// Animates float properties from their values at start to end values over a time. Holds its target
/// weakly (through the target's lifetime token, see ITweenable): once the target is disposed or destroyed the
/// tween is dropped silently at the next advance, and no callback runs.
///
/// Start values are read when the tween starts (after its delay), like the usual display frameworks.
class Tween : public IAnimatable, public std::enable_shared_from_this<Tween> {
public:
    using Property = TweenProperty;

    /// Tween on a display object or another tweenable (standard properties and custom accessors).
    Tween(ITweenable& target, double time, Transition transition = Transitions::LINEAR);
    /// Tween on anything: only custom accessors; `owner` ties it to the life of what they call into.
    Tween(LifetimeToken owner, const void* targetKey, double time,
          Transition transition = Transitions::LINEAR);
    ~Tween() override;

    void animate(Property property, float endValue);
    /// A custom float property given by getter and setter (a star meter's ratio, a volume).
    void animate(std::function<float()> getter, std::function<void(float)> setter, float endValue);
    void moveTo(float x, float y);
    void scaleTo(float s);
    void fadeTo(float alpha);
    void rotateTo(float radians);

    // Options; set before the tween runs.
    void setDelay(double seconds);
    /// 1 = once, 0 = forever.
    void setRepeatCount(int count) { _repeatCount = count; }
    /// Plays every other repetition backwards.
    void setReverse(bool reverse) { _reverse = reverse; }
    void setRepeatDelay(double seconds) { _repeatDelay = seconds; }
    void setRoundToInt(bool round) { _roundToInt = round; }
    void setTransition(Transition transition) { _transition = transition; }
    Transition transition() const { return _transition; }
    void setOnStart(std::function<void()> fn) { _onStart = std::move(fn); }
    void setOnUpdate(std::function<void()> fn) { _onUpdate = std::move(fn); }
    void setOnRepeat(std::function<void()> fn) { _onRepeat = std::move(fn); }
    void setOnComplete(std::function<void()> fn) { _onComplete = std::move(fn); }
    /// A tween added to the same clock when this one completes.
    void setNextTween(std::shared_ptr<Tween> next) { _nextTween = std::move(next); }

    void advanceTime(double seconds) override;
    /// Complete, or its target is gone.
    bool isFinished() const override { return _done || !_owner.alive(); }

    bool isComplete() const { return _done; }
    /// False once the target is gone.
    bool targetAlive() const { return _owner.alive(); }
    /// The object animated (identity for removeTweens).
    const void* targetKey() const { return _targetKey; }
    double totalTime() const { return _totalTime; }
    double currentTime() const { return _currentTime; }
    double delay() const { return _delay; }
    int repeatCount() const { return _repeatCount; }
    /// Progress 0..1 of the current repetition after easing.
    double progress() const { return _progress; }
    const std::shared_ptr<Tween>& nextTween() const { return _nextTween; }

private:
    struct Prop {
        std::function<float()> get;
        std::function<void(float)> set;
        float start = 0;
        float end = 0;
        bool started = false;
    };
    void addProp(Prop prop);
    void step(double seconds, double& carryOver);

    ITweenable* _target = nullptr;
    LifetimeToken _owner;
    const void* _targetKey = nullptr;
    double _totalTime;
    double _currentTime = 0;
    double _delay = 0;
    double _repeatDelay = 0;
    double _progress = 0;
    int _repeatCount = 1;
    int _currentCycle = -1;
    bool _reverse = false;
    bool _roundToInt = false;
    bool _done = false;
    Transition _transition;
    std::vector<Prop> _props;
    std::function<void()> _onStart, _onUpdate, _onRepeat, _onComplete;
    std::shared_ptr<Tween> _nextTween;
};

}  // namespace engine
