/*
 * Queues actions first in, first out, checking the owner's token both on queueing and just before
 * the call.
 */
#include "engine/core/DeferredActions.h"

#include <algorithm>

namespace engine {

void DeferredActions::defer(std::function<void()> action, LifetimeToken owner) {
    if (!action || !owner.alive()) return;
    _actions.push_back(Action{std::move(action), std::move(owner)});
}

void DeferredActions::run() {
    // The count is taken once: with 2 queued, a third deferred meanwhile stays. The empty test
    // covers an action that itself calls run().
    for (size_t n = _actions.size(); n > 0 && !_actions.empty(); --n) {
        Action a = std::move(_actions.front());
        _actions.pop_front();
        if (a.owner.alive()) a.fn();
    }
}

int DeferredActions::pending() const {
    return static_cast<int>(
        std::count_if(_actions.begin(), _actions.end(), [](const Action& a) { return a.owner.alive(); }));
}

}  // namespace engine
