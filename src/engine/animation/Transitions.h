#pragma once

#include <functional>
#include <string>

namespace engine {

using Transition = std::function<double(double)>;

/// The standard easing equations by name. Each maps a ratio 0..1 to a progress (0 -> 0, 1 -> 1; back
/// and elastic overshoot in between).
class Transitions {
public:
    static constexpr const char* LINEAR = "linear";
    static constexpr const char* EASE_IN = "easeIn";
    static constexpr const char* EASE_OUT = "easeOut";
    static constexpr const char* EASE_IN_OUT = "easeInOut";
    static constexpr const char* EASE_OUT_IN = "easeOutIn";
    static constexpr const char* EASE_IN_BACK = "easeInBack";
    static constexpr const char* EASE_OUT_BACK = "easeOutBack";
    static constexpr const char* EASE_IN_OUT_BACK = "easeInOutBack";
    static constexpr const char* EASE_IN_BOUNCE = "easeInBounce";
    static constexpr const char* EASE_OUT_BOUNCE = "easeOutBounce";
    static constexpr const char* EASE_IN_OUT_BOUNCE = "easeInOutBounce";
    static constexpr const char* EASE_IN_ELASTIC = "easeInElastic";
    static constexpr const char* EASE_OUT_ELASTIC = "easeOutElastic";
    static constexpr const char* EASE_IN_OUT_ELASTIC = "easeInOutElastic";

    /// The function of a name; throws std::invalid_argument for an unknown name.
    static const Transition& get(const std::string& name);
    static bool has(const std::string& name);
    /// Registers (or replaces) a custom easing.
    static void add(const std::string& name, Transition fn);
};

}  // namespace engine
