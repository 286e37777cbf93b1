#pragma once

#include "engine/runtime/Timer.h"

namespace framework {

/// A repeating wall-clock timer that can be paused without losing the part of
/// the interval already elapsed: after pause() the next start() waits only for
/// what was left, and the intervals after it have the initial delay again.
class ExtendedTimer : public engine::Timer {
public:
    /// `delayMs` becomes the initial delay; `repeatCount` 0 repeats for ever.
    ExtendedTimer(double delayMs, int repeatCount = 0);
    ~ExtendedTimer() override;

    /// Starts (or resumes) counting; does nothing once every tick has fired.
    void start();
    /// Stops the timer, keeping its count and the rest of the current interval.
    void pause();

    bool paused() const { return _paused; }
    double initialDelay() const { return _initialDelay; }

private:
    double _initialDelay;
    double _lastTick = 0;
    bool _paused = false;

    void _onTick();
};

}  // namespace framework
