#pragma once

#include "engine/core/Lifetime.h"

namespace engine {

/// The standard properties a tween animates without custom accessors.
enum class TweenProperty { X, Y, ScaleX, ScaleY, Alpha, Rotation, PivotX, PivotY, Width, Height };

/// What a tween can animate by property: display objects are tweenable. The tween holds the object
/// through its lifetime() and is dropped, without running again, once that token expires.
class ITweenable {
public:
    virtual float tweenValue(TweenProperty property) const = 0;
    virtual void setTweenValue(TweenProperty property, float value) = 0;
    virtual LifetimeToken lifetime() const = 0;

protected:
    ~ITweenable() = default;
};

}  // namespace engine
