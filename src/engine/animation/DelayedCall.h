#pragma once

#include <functional>
#include <memory>

#include "engine/animation/IAnimatable.h"
#include "engine/core/Lifetime.h"

namespace engine {

/// Calls a function after a delay (seconds of the clock it is on), once or repeatCount times
/// (0 = forever). Tied to an owner's lifetime: dropped silently when the owner is gone.
class DelayedCall : public IAnimatable {
public:
    DelayedCall(std::function<void()> call, double delay, LifetimeToken owner);

    void advanceTime(double seconds) override;
    bool isFinished() const override { return _done || _cancelled || !_owner.alive(); }
    /// Waiting changes nothing; the call asks for a redraw when it runs.
    bool redrawsWhenAdvanced() const override { return false; }
    bool isComplete() const { return _done; }
    /// Stops it for good (the clock drops it at its next advance).
    void cancel() { _cancelled = true; }
    bool cancelled() const { return _cancelled; }
    bool ownerAlive() const { return _owner.alive(); }
    const void* ownerKey() const { return _owner.key(); }
    void setRepeatCount(int count) { _repeatCount = count; }
    int repeatCount() const { return _repeatCount; }
    double totalTime() const { return _totalTime; }
    double currentTime() const { return _currentTime; }

private:
    std::function<void()> _call;
    double _totalTime;
    double _currentTime = 0;
    int _repeatCount = 1;
    bool _cancelled = false;
    bool _done = false;
    LifetimeToken _owner;
};

/// Handle on a delayed call that can cancel it; safe when the call already ran or its clock is gone.
class DelayedCallHandle {
public:
    DelayedCallHandle() = default;
    explicit DelayedCallHandle(std::weak_ptr<DelayedCall> call) : _call(std::move(call)) {}
    void cancel() {
        if (auto c = _call.lock()) c->cancel();
    }
    /// True while the call may still run.
    bool pending() const {
        auto c = _call.lock();
        return c && !c->cancelled() && !c->isComplete() && c->ownerAlive();
    }

private:
    std::weak_ptr<DelayedCall> _call;
};

}  // namespace engine
