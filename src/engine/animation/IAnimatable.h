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
};

}  // namespace engine
