/*
 * Advances a list of weakly held armatures by elapsed time. advanceToNow() subtracts _last from
 * the time source's reading and hands the difference to advanceTime(), which scales it and passes
 * it to the live armatures.
 */
#include "engine/skeleton/SkeletonWorldClock.h"

#include <algorithm>
#include <chrono>

#include "engine/runtime/Runtime.h"
#include "engine/skeleton/Armature.h"

namespace engine {

namespace {

double defaultNow() {
    if (Runtime* runtime = Runtime::current()) return runtime->millisecondsSinceStart() / 1000.0;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SkeletonWorldClock& SkeletonWorldClock::shared() {
    static SkeletonWorldClock clock;
    return clock;
}

SkeletonWorldClock::SkeletonWorldClock() : _source(defaultNow) {}

void SkeletonWorldClock::add(const std::shared_ptr<Armature>& armature) {
    if (armature && !contains(armature.get())) _armatures.push_back(armature);
}

void SkeletonWorldClock::remove(const Armature* armature) {
    // Entries whose armature is already gone are dropped in the same pass.
    std::erase_if(_armatures, [&](const std::weak_ptr<Armature>& w) {
        auto a = w.lock();
        return !a || a.get() == armature;
    });
}

bool SkeletonWorldClock::contains(const Armature* armature) const {
    return std::any_of(_armatures.begin(), _armatures.end(),
                       [&](const std::weak_ptr<Armature>& w) { return w.lock().get() == armature; });
}

int SkeletonWorldClock::numArmatures() const {
    return static_cast<int>(std::count_if(_armatures.begin(), _armatures.end(),
                                          [](const std::weak_ptr<Armature>& w) { return !w.expired(); }));
}

void SkeletonWorldClock::advanceToNow() {
    const double now = _source();
    // A negative _last means no baseline yet. Readings of 10.0, 10.016 and 10.016 advance by
    // nothing, 0.016 and nothing.
    if (_last >= 0 && now > _last) advanceTime(now - _last);
    // A clock that went back (a new runtime, a new run of the headless host) is a new baseline.
    _last = now;
}

void SkeletonWorldClock::advanceTime(double seconds) {
    if (seconds <= 0) return;
    // A snapshot: armatures added or removed by event listeners wait for the next advance.
    std::vector<std::shared_ptr<Armature>> now;
    for (const auto& w : _armatures)
        if (auto a = w.lock()) now.push_back(std::move(a));
    std::erase_if(_armatures, [](const std::weak_ptr<Armature>& w) { return w.expired(); });
    // The snapshot keeps each armature alive while listeners run; contains() is asked again so
    // that one removed by an earlier armature's listener is skipped.
    for (const auto& a : now)
        if (!a->isDisposed() && contains(a.get())) a->advanceTime(seconds * _timeScale);
}

void SkeletonWorldClock::setTimeSource(std::function<double()> source) {
    _source = source ? std::move(source) : std::function<double()>(defaultNow);
    // Another source may count from a different origin, so the next advanceToNow() only records a
    // baseline.
    _last = -1;
}

// The time source and the time scale are kept.
void SkeletonWorldClock::reset() {
    _armatures.clear();
    _last = -1;
}

}  // namespace engine
