/*
 * Counts time up to a delay, then runs a stored function, once or repeatedly. Time left over from
 * one round is carried into the next within the same advance, up to a fixed number of rounds.
 */
#include "engine/animation/DelayedCall.h"

#include <algorithm>

#include "engine/core/Redraw.h"

namespace engine {

namespace {
constexpr int MAX_CALLS_PER_ADVANCE = 10000;
}

DelayedCall::DelayedCall(std::function<void()> call, double delay, LifetimeToken owner)
    : _call(std::move(call)), _totalTime(std::max(0.0001, delay)), _owner(std::move(owner)) {}

void DelayedCall::advanceTime(double seconds) {
    for (int i = 0; i < MAX_CALLS_PER_ADVANCE && seconds > 0; ++i) {
        if (isFinished()) return;
        const double previous = _currentTime;
        _currentTime = std::min(_totalTime, _currentTime + seconds);
        if (_currentTime < _totalTime) return;
        // With a total of 1, a current time of 0.75 and a step of 2, the carry is 1.75: enough for
        // one more repetition, with 0.75 left over.
        const double carry = previous + seconds - _totalTime;
        if (_repeatCount == 0 || _repeatCount > 1) {
            if (_repeatCount > 0) _repeatCount--;
            _currentTime = 0;
        } else {
            _done = true;
        }
        auto call = _call;  // the call may cancel or destroy this
        Redraw::request();
        if (call) call();
        seconds = carry;
    }
}

}  // namespace engine
