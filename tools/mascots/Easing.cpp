/*
 * Translates easing names to curves and back, and evaluates a curve at a fraction of a segment.
 * parseEasing() and easingName() search one table, so they stay each other's inverse. ease()
 * settles both ends itself before it picks a formula, and builds the in-out curves from an in half
 * and an out half.
 */
#include "Easing.h"

#include <cmath>

namespace mascots {

namespace {
struct NamedEasing {
    const char* name;
    Easing easing;
};
// A new curve needs a row here and a case in ease(). Without the row its name cannot be parsed,
// and easingName() answers "linear" for it.
constexpr NamedEasing EASINGS[] = {
    {"linear", Easing::LINEAR},
    {"step", Easing::STEP},
    {"easeIn", Easing::EASE_IN},
    {"easeOut", Easing::EASE_OUT},
    {"easeInOut", Easing::EASE_IN_OUT},
    {"easeInBack", Easing::EASE_IN_BACK},
    {"easeOutBack", Easing::EASE_OUT_BACK},
    {"easeInOutBack", Easing::EASE_IN_OUT_BACK},
    {"easeOutBounce", Easing::EASE_OUT_BOUNCE},
    {"easeOutElastic", Easing::EASE_OUT_ELASTIC},
    {"easeInOutElastic", Easing::EASE_IN_OUT_ELASTIC},
};
constexpr double BACK = 1.70158;
constexpr double ELASTIC_PERIOD = 0.3;

double easeIn(double r) {
    return r * r * r;
}
// The mirror of easeIn, 1 - easeIn(1 - r): at 0.5 it gives 0.875 where easeIn gives 0.125.
double easeOut(double r) {
    const double v = r - 1;
    return v * v * v + 1;
}
// Negative while r is below BACK / (BACK + 1), about 0.63, so the value first moves backwards: at
// 0.5 it is about -0.088.
double inBack(double r) {
    return r * r * ((BACK + 1) * r - BACK);
}
// Mirrors inBack, so it rises above 1 before settling there. Callers must accept results outside 0
// to 1.
double outBack(double r) {
    const double v = r - 1;
    return v * v * ((BACK + 1) * v + BACK) + 1;
}
// Four pieces of one parabola, each shifted to its own low point. S equals P * P, so the first
// piece reaches exactly 1 at r = 1 / P, and the later ones dip to 0.75, 0.9375 and 0.984375.
double outBounce(double r) {
    constexpr double S = 7.5625, P = 2.75;
    if (r < 1 / P) return S * r * r;
    if (r < 2 / P) {
        r -= 1.5 / P;
        return S * r * r + 0.75;
    }
    if (r < 2.5 / P) {
        r -= 2.25 / P;
        return S * r * r + 0.9375;
    }
    r -= 2.625 / P;
    return S * r * r + 0.984375;
}
double inElastic(double r) {
    if (r == 0 || r == 1) return r;
    // Shifting by a quarter period puts the sine at its extreme when r is 1, where the formula
    // then meets 1.
    const double s = ELASTIC_PERIOD / 4, v = r - 1;
    return -std::pow(2.0, 10 * v) * std::sin((v - s) * (2 * M_PI) / ELASTIC_PERIOD);
}
double outElastic(double r) {
    if (r == 0 || r == 1) return r;
    const double s = ELASTIC_PERIOD / 4;
    return std::pow(2.0, -10 * r) * std::sin((r - s) * (2 * M_PI) / ELASTIC_PERIOD) + 1;
}
// Squeezes one curve into each half: 0.25 gives 0.5 * in(0.5), and 0.75 gives 0.5 * out(0.5) +
// 0.5.
template <typename In, typename Out>
double combined(In in, Out out, double r) {
    return r < 0.5 ? 0.5 * in(r * 2) : 0.5 * out((r - 0.5) * 2) + 0.5;
}
}  // namespace

// Leaves out untouched when the name is unknown.
bool parseEasing(const std::string& name, Easing& out) {
    for (const auto& e : EASINGS) {
        if (name == e.name) {
            out = e.easing;
            return true;
        }
    }
    return false;
}

const char* easingName(Easing e) {
    for (const auto& n : EASINGS) {
        if (n.easing == e) return n.name;
    }
    return "linear";
}

double ease(Easing e, double u) {
    if (u <= 0) return 0;
    if (u >= 1) return 1;
    switch (e) {
        case Easing::LINEAR:
            return u;
        case Easing::STEP:
            // Holds the earlier key for the whole segment; the jump to 1 comes from the u >= 1
            // test above.
            return 0;
        case Easing::EASE_IN:
            return easeIn(u);
        case Easing::EASE_OUT:
            return easeOut(u);
        case Easing::EASE_IN_OUT:
            return combined(easeIn, easeOut, u);
        case Easing::EASE_IN_BACK:
            return inBack(u);
        case Easing::EASE_OUT_BACK:
            return outBack(u);
        case Easing::EASE_IN_OUT_BACK:
            return combined(inBack, outBack, u);
        case Easing::EASE_OUT_BOUNCE:
            return outBounce(u);
        case Easing::EASE_OUT_ELASTIC:
            return outElastic(u);
        case Easing::EASE_IN_OUT_ELASTIC:
            return combined(inElastic, outElastic, u);
    }
    return u;
}

}  // namespace mascots
