#include "engine/host/FixedStep.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A frame measured this close to a whole number of steps runs that many: the display's timing
// jitters around its period, and rounding down would alternate 0 and 2 steps on a 60 Hz screen.
constexpr double SNAP = 0.02;
}  // namespace

FixedStep::FixedStep(double step, int maxStepsPerFrame)
    : _step(step > 0 && std::isfinite(step) ? step : DEFAULT_STEP),
      _maxSteps(std::max(1, maxStepsPerFrame)) {}

int FixedStep::advance(double frameSeconds) {
    if (!(frameSeconds > 0) || !std::isfinite(frameSeconds)) frameSeconds = 0;
    _bank = std::min(_bank + frameSeconds, _maxSteps * _step);
    const int steps = std::min(_maxSteps, static_cast<int>(std::floor(_bank / _step + SNAP)));
    _bank -= steps * _step;
    return steps;
}

}  // namespace engine
