#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/EventDispatcher.h"

namespace engine {

class Runtime;

/// A wall-clock timer (milliseconds of Runtime::millisecondsSinceStart, so virtual in headless runs).
/// Dispatches Event::TIMER every `delay` ms and Event::TIMER_COMPLETE after `repeatCount` ticks
/// (0 = forever). Owned by its user; destruction stops it.
class Timer : public EventDispatcher {
public:
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    /// Starts (or resumes) counting from now; needs a current Runtime (std::logic_error otherwise).
    void start();
    void stop();
    /// Stops and sets the count back to 0.
    void reset();
    bool running() const { return _running; }
    int currentCount() const { return _currentCount; }
    double delay() const { return _delay; }
    void setDelay(double ms);
    int repeatCount() const { return _repeatCount; }
    void setRepeatCount(int count) { _repeatCount = count; }

    /// A one-shot call after `delayMs`, dropped when `owner` dies; keep the returned timer to cancel it.
    static std::shared_ptr<Timer> once(double delayMs, std::function<void()> fn, LifetimeToken owner);

private:
    friend class Runtime;
    void fire();

    double _delay;
    int _repeatCount;
    int _currentCount = 0;
    bool _running = false;
    double _nextDue = 0;
    std::uint64_t _order = 0;
    Runtime* _runtime = nullptr;
    std::shared_ptr<Timer> _selfHold;  // keeps a once() timer alive until it fired
};

}  // namespace engine
