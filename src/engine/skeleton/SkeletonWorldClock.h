#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Armature;

/// The one clock every skeleton character shares. Each character's per-frame step asks it to catch
/// up with real time (advanceToNow); however many ask in a frame, it advances once, by the time
/// elapsed since its previous advance, so characters never run faster. Holds armatures weakly.
class SkeletonWorldClock {
public:
    static SkeletonWorldClock& shared();

    void add(const std::shared_ptr<Armature>& armature);
    void remove(const Armature* armature);
    bool contains(const Armature* armature) const;
    int numArmatures() const;

    /// Advances by the time source's seconds since the previous advance (nothing the first time).
    void advanceToNow();
    /// Advances every armature by `seconds` (times the time scale).
    void advanceTime(double seconds);
    /// Seconds now; default: the runtime's milliseconds since start (virtual in headless runs), or a
    /// steady clock without a runtime.
    void setTimeSource(std::function<double()> source);
    double timeScale() const { return _timeScale; }
    void setTimeScale(double s) { _timeScale = s < 0 ? 0 : s; }
    /// Forgets every armature and the last advance time.
    void reset();

private:
    SkeletonWorldClock();
    std::vector<std::weak_ptr<Armature>> _armatures;
    std::function<double()> _source;
    double _last = -1;
    double _timeScale = 1;
};

}  // namespace engine
