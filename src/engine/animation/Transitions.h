#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <numbers>
#include <type_traits>

namespace engine {

/// The standard easing equations. Each maps a ratio 0..1 to a progress (0 -> 0, 1 -> 1; back and
/// elastic overshoot in between).
namespace easing {

inline constexpr double BACK = 1.70158;
inline constexpr double ELASTIC_PERIOD = 0.3;

constexpr double linear(double r) {
    return r;
}
constexpr double easeIn(double r) {
    return r * r * r;
}
constexpr double easeOut(double r) {
    const double inv = r - 1;
    return inv * inv * inv + 1;
}
constexpr double easeInBack(double r) {
    return r * r * ((BACK + 1) * r - BACK);
}
constexpr double easeOutBack(double r) {
    const double inv = r - 1;
    return inv * inv * ((BACK + 1) * inv + BACK) + 1;
}
constexpr double easeOutBounce(double r) {
    constexpr double s = 7.5625, p = 2.75;
    if (r < 1 / p) return s * r * r;
    if (r < 2 / p) {
        r -= 1.5 / p;
        return s * r * r + 0.75;
    }
    if (r < 2.5 / p) {
        r -= 2.25 / p;
        return s * r * r + 0.9375;
    }
    r -= 2.625 / p;
    return s * r * r + 0.984375;
}
constexpr double easeInBounce(double r) {
    return 1 - easeOutBounce(1 - r);
}
// The elastic curves need std::pow and std::sin, which are not constant expressions in C++20.
inline double easeInElastic(double r) {
    if (r == 0 || r == 1) return r;
    const double s = ELASTIC_PERIOD / 4, inv = r - 1;
    return -std::pow(2.0, 10 * inv) * std::sin((inv - s) * (2 * std::numbers::pi) / ELASTIC_PERIOD);
}
inline double easeOutElastic(double r) {
    if (r == 0 || r == 1) return r;
    const double s = ELASTIC_PERIOD / 4;
    return std::pow(2.0, -10 * r) * std::sin((r - s) * (2 * std::numbers::pi) / ELASTIC_PERIOD) + 1;
}
/// The first curve on the first half, the second on the second half.
template <double (*First)(double), double (*Second)(double)>
constexpr double combined(double r) {
    return r < 0.5 ? 0.5 * First(r * 2) : 0.5 * Second((r - 0.5) * 2) + 0.5;
}

}  // namespace easing

/// An easing curve as a value: a plain function, copied and compared for free. Any captureless
/// function or lambda of double -> double converts to one; the default is linear.
class Transition {
public:
    using Function = double (*)(double);

    constexpr Transition() noexcept = default;
    /// A null function is linear.
    constexpr Transition(Function f) noexcept : _fn(f) {
        // Checked at run time only: a constant Transition is built from a function, never from null.
        if (!std::is_constant_evaluated() && !f) _fn = &easing::linear;
    }
    Transition(std::nullptr_t) = delete;
    /// A captureless lambda.
    template <std::convertible_to<Function> F>
    constexpr Transition(F f) noexcept : Transition(static_cast<Function>(f)) {}

    constexpr double operator()(double ratio) const { return _fn(ratio); }
    constexpr Function function() const { return _fn; }
    friend constexpr bool operator==(const Transition&, const Transition&) = default;

private:
    Function _fn = &easing::linear;
};

/// The standard transitions: `clock.tween(obj, 0.5, {.transition = Transitions::EASE_OUT, .x = 10})`.
/// Data files name them through the table of engine/skeleton/Easing.h.
struct Transitions {
    static constexpr Transition LINEAR{&easing::linear};
    static constexpr Transition EASE_IN{&easing::easeIn};
    static constexpr Transition EASE_OUT{&easing::easeOut};
    static constexpr Transition EASE_IN_OUT{&easing::combined<&easing::easeIn, &easing::easeOut>};
    static constexpr Transition EASE_OUT_IN{&easing::combined<&easing::easeOut, &easing::easeIn>};
    static constexpr Transition EASE_IN_BACK{&easing::easeInBack};
    static constexpr Transition EASE_OUT_BACK{&easing::easeOutBack};
    static constexpr Transition EASE_IN_OUT_BACK{
        &easing::combined<&easing::easeInBack, &easing::easeOutBack>};
    static constexpr Transition EASE_IN_BOUNCE{&easing::easeInBounce};
    static constexpr Transition EASE_OUT_BOUNCE{&easing::easeOutBounce};
    static constexpr Transition EASE_IN_OUT_BOUNCE{
        &easing::combined<&easing::easeInBounce, &easing::easeOutBounce>};
    static constexpr Transition EASE_IN_ELASTIC{&easing::easeInElastic};
    static constexpr Transition EASE_OUT_ELASTIC{&easing::easeOutElastic};
    static constexpr Transition EASE_IN_OUT_ELASTIC{
        &easing::combined<&easing::easeInElastic, &easing::easeOutElastic>};
};

}  // namespace engine
