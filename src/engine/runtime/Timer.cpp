/*
 * Counts intervals on the current Runtime's clock without a thread of its own: start() enters the
 * timer in the Runtime's list, and runDueTimers() calls fire() once _nextDue is reached. stop()
 * takes it out again. _runtime is non-null only while the timer is in that list.
 */
#include "engine/runtime/Timer.h"

#include <stdexcept>

#include "engine/runtime/Runtime.h"

namespace engine {

namespace {
std::uint64_t g_timerOrder = 0;
constexpr double MIN_DELAY_MS = 1;
}  // namespace

Timer::Timer(double delayMs, int repeatCount)
    : _delay(delayMs < MIN_DELAY_MS ? MIN_DELAY_MS : delayMs),
      _repeatCount(repeatCount < 0 ? 0 : repeatCount) {}

Timer::~Timer() {
    if (_runtime) _runtime->unregisterTimer(this);
}

void Timer::start() {
    if (_running) return;
    Runtime& rt = Runtime::instance();
    if (_repeatCount > 0 && _currentCount >= _repeatCount) return;
    _runtime = &rt;
    _running = true;
    // A full delay from now: time counted before a stop() is not carried over.
    _nextDue = rt.millisecondsSinceStart() + _delay;
    _order = ++g_timerOrder;
    rt.registerTimer(this);
}

void Timer::stop() {
    _running = false;
    _selfHold.reset();
    if (_runtime) _runtime->unregisterTimer(this);
    _runtime = nullptr;
}

void Timer::reset() {
    stop();
    _currentCount = 0;
}

void Timer::setDelay(double ms) {
    _delay = ms < MIN_DELAY_MS ? MIN_DELAY_MS : ms;
    if (_running && _runtime) _nextDue = _runtime->millisecondsSinceStart() + _delay;
}

void Timer::fire() {
    // A listener may destroy this timer: keep it if shared, and never touch members once it is gone.
    std::shared_ptr<EventDispatcher> keep = weak_from_this().lock();
    std::weak_ptr<bool> alive = aliveFlag();
    _currentCount++;
    // Steps from the due time, not from now, so late frames cause no drift. Done before the
    // dispatch, so that setDelay() or a restart in a listener has the last word.
    _nextDue += _delay;
    const bool complete = _repeatCount > 0 && _currentCount >= _repeatCount;
    // For a once() timer this drops _selfHold, so from here `keep` is what holds it through the
    // dispatches.
    if (complete) stop();
    dispatchEventWith(Event::TIMER);
    if (alive.expired()) return;
    if (complete) dispatchEventWith(Event::TIMER_COMPLETE);
}

std::shared_ptr<Timer> Timer::once(double delayMs, std::function<void()> fn, LifetimeToken owner) {
    auto t = std::make_shared<Timer>(delayMs, 1);
    t->addEventListener(
        Event::TIMER,
        [fn = std::move(fn)](Event&) {
            if (fn) fn();
        },
        std::move(owner));
    t->_selfHold = t;
    t->start();
    return t;
}

}  // namespace engine
