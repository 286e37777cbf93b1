#include "framework/utils/ExtendedTimer.h"

#include "engine/core/Event.h"
#include "engine/runtime/Runtime.h"

namespace framework {

ExtendedTimer::ExtendedTimer(double delayMs, int repeatCount)
    : engine::Timer(delayMs, repeatCount), _initialDelay(delay()) {
    // Added first, so it runs before any owner's listener: an owner that pauses
    // from its tick handler measures from this tick.
    addEventListener(
        engine::Event::TIMER, [this](engine::Event&) { _onTick(); }, lifetime());
}

ExtendedTimer::~ExtendedTimer() = default;

void ExtendedTimer::start() {
    if (repeatCount() > 0 && currentCount() >= repeatCount()) return;
    if (running()) return;
    _paused = false;
    _lastTick = engine::Runtime::instance().millisecondsSinceStart();
    engine::Timer::start();
}

void ExtendedTimer::pause() {
    if (!running()) return;
    _paused = true;
    const double elapsed = engine::Runtime::instance().millisecondsSinceStart() - _lastTick;
    engine::Timer::stop();
    setDelay(delay() - elapsed);
}

void ExtendedTimer::_onTick() {
    _lastTick = engine::Runtime::instance().millisecondsSinceStart();
    setDelay(_initialDelay);
}

}  // namespace framework
