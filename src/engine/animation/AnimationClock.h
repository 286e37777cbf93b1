#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/animation/DelayedCall.h"
#include "engine/animation/IAnimatable.h"
#include "engine/animation/TweenOptions.h"
#include "engine/core/Lifetime.h"

namespace engine {

class ITweenable;
class Tween;

/// Advances animatable objects: tweens, delayed calls, movie clips, particle systems, child clocks.
/// Clocks nest: a child clock added to a parent advances with it; removing (detaching) it freezes
/// everything on it, and adding it back resumes exactly where it stopped.
///
/// Adding and removing objects during advanceTime is safe: objects added during an advance first move
/// at the next one; removed ones are never advanced again. Finished tweens and delayed calls, and
/// those whose target is gone, are dropped.
class AnimationClock : public IAnimatable, public std::enable_shared_from_this<AnimationClock> {
public:
    /// What a clock and its child clocks still hold that may run, for leak checks.
    struct Census {
        int tweens = 0;
        int delayedCalls = 0;
        int clocks = 0;
        /// Movie clips, particle systems, skeletons and other animatables.
        int others = 0;
        bool operator==(const Census&) const = default;
    };

    AnimationClock();
    ~AnimationClock() override;

    /// Adds an object (ignored when already there).
    void add(std::shared_ptr<IAnimatable> object);
    void remove(const IAnimatable* object);
    bool contains(const IAnimatable* object) const;
    /// Removes every tween animating `target`.
    void removeTweens(const ITweenable* target);
    /// Removes every tween made on this targetKey (tweens with custom accessors).
    void removeTweens(const void* targetKey);
    bool containsTweens(const ITweenable* target) const;
    bool containsTweens(const void* targetKey) const;
    /// Removes the delayed calls tied to an owner (the token given to delayCall, e.g. obj.lifetime()).
    void removeDelayedCalls(const LifetimeToken& owner);
    /// Removes everything.
    void purge();

    /// Creates, adds and returns a tween on a display object or another tweenable (held weakly).
    std::shared_ptr<Tween> tween(ITweenable& target, double time, const TweenOptions& options);
    /// Calls `fn` after `delay` seconds of this clock, unless `owner` (what `fn` calls into, e.g.
    /// obj.lifetime()) is gone by then.
    DelayedCallHandle delayCall(std::function<void()> fn, double delay, LifetimeToken owner);
    /// Calls `fn` every `interval` seconds, `repeatCount` times (0 = forever), while `owner` lives.
    DelayedCallHandle repeatCall(std::function<void()> fn, double interval, int repeatCount,
                                 LifetimeToken owner);

    void advanceTime(double seconds) override;
    /// What runs on it asks for redraws itself.
    bool redrawsWhenAdvanced() const override { return false; }
    /// Seconds this clock has advanced in total.
    double elapsedTime() const { return _elapsedTime; }
    /// Multiplies the time given to the objects (1 = normal).
    double timeScale() const { return _timeScale; }
    void setTimeScale(double s) { _timeScale = s < 0 ? 0 : s; }
    int numObjects() const;
    /// Counts the unfinished objects on this clock and, recursively, on its child clocks.
    Census census() const;

private:
    std::vector<std::shared_ptr<IAnimatable>> _objects;
    double _elapsedTime = 0;
    double _timeScale = 1;
    int _advanceDepth = 0;
};

}  // namespace engine
