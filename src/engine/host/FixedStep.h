#pragma once

namespace engine {

/// The interactive loop's clock: the game advances in fixed steps whatever the display's rate, so
/// rules that count frames run as fast on a 144 Hz screen as on a 60 Hz one. Each displayed frame
/// banks its measured time and runs as many whole steps as the bank holds, at most maxStepsPerFrame;
/// a longer stall (a debugger stop, a slow load) is dropped instead of being caught up on.
class FixedStep {
public:
    static constexpr double DEFAULT_STEP = 1.0 / 60;
    /// 6 steps of 1/60 s: no frame advances the game by more than 0.1 s.
    static constexpr int DEFAULT_MAX_STEPS_PER_FRAME = 6;

    explicit FixedStep(double step = DEFAULT_STEP, int maxStepsPerFrame = DEFAULT_MAX_STEPS_PER_FRAME);

    /// Banks a measured frame time in seconds (negative or not finite counts as 0) and returns how
    /// many steps to run now, 0 to maxStepsPerFrame.
    int advance(double frameSeconds);

    double step() const { return _step; }
    int maxStepsPerFrame() const { return _maxSteps; }
    /// Time banked toward the next step; a hair below 0 when a frame came slightly early.
    double pending() const { return _bank; }

private:
    double _step;
    int _maxSteps;
    double _bank = 0;
};

}  // namespace engine
