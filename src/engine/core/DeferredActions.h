#pragma once

#include <deque>
#include <functional>

#include "engine/core/Lifetime.h"

namespace engine {

/// Actions put off to one safe point of the frame, run in the order they were deferred, each only if
/// its owner still lives. Actions deferred while the queue runs wait for the next run, so an action
/// that defers another can never keep a frame from ending.
class DeferredActions {
public:
    void defer(std::function<void()> action, LifetimeToken owner);
    /// Runs the actions deferred before this call. An action that throws is gone; the rest stay
    /// queued for the next run.
    void run();
    /// Actions waiting whose owners live.
    int pending() const;

private:
    struct Action {
        std::function<void()> fn;
        LifetimeToken owner;
    };
    std::deque<Action> _actions;
};

}  // namespace engine
