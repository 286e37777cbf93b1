#pragma once

namespace engine {

/// Anything a clock advances.
class IAnimatable {
public:
    virtual ~IAnimatable() = default;
    /// Moves the object forward by `seconds` (>= 0).
    virtual void advanceTime(double seconds) = 0;
    /// True once the object has nothing more to do; its clock then drops it.
    virtual bool isFinished() const { return false; }
    /// Whether an advance may change the picture in a way no display setter reports, so that the
    /// clock asks for a redraw after each advance (engine::Redraw). True unless the object says
    /// otherwise: objects whose every visible change goes through the display setters, or that ask
    /// for the redraw themselves when they change something (movie clips, particles, skeletons,
    /// child clocks, delayed calls), return false and cost no redraw while they stand still.
    virtual bool redrawsWhenAdvanced() const { return true; }
};

}  // namespace engine
