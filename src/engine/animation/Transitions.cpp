/*
 * Keeps a table from names to easing curves, which turn a time ratio from 0 to 1 into a progress
 * value. The table is built on first use and shared by lookup, test and registration, so a curve
 * added under an existing name replaces the earlier one. The in-out and out-in curves are joined
 * from two simpler ones.
 */
#include "engine/animation/Transitions.h"

#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace engine {

namespace {
constexpr double BACK = 1.70158;
constexpr double PI = std::numbers::pi;

double easeIn(double r) {
    return r * r * r;
}
double easeOut(double r) {
    double inv = r - 1;
    return inv * inv * inv + 1;
}
// Dips below zero before it rises: at 0.5 it gives 0.25 * (1.35079 - 1.70158), about -0.088.
double easeInBack(double r) {
    return r * r * ((BACK + 1) * r - BACK);
}
double easeOutBack(double r) {
    double inv = r - 1;
    return inv * inv * ((BACK + 1) * inv + BACK) + 1;
}
double easeInElastic(double r) {
    // The formula alone gives about -0.0005 at 0, so both ends are returned exactly.
    if (r == 0 || r == 1) return r;
    const double p = 0.3, s = p / 4, inv = r - 1;
    return -std::pow(2.0, 10 * inv) * std::sin((inv - s) * (2 * PI) / p);
}
double easeOutElastic(double r) {
    if (r == 0 || r == 1) return r;
    const double p = 0.3, s = p / 4;
    return std::pow(2.0, -10 * r) * std::sin((r - s) * (2 * PI) / p) + 1;
}
// Four parabolas, each shifted to its own low point: at 0.5 the second applies, r becomes about
// -0.045 and the result is 0.765625.
double easeOutBounce(double r) {
    const double s = 7.5625, p = 2.75;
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
double easeInBounce(double r) {
    return 1 - easeOutBounce(1 - r);
}
Transition combined(double (*start)(double), double (*end)(double)) {
    return [start, end](double r) { return r < 0.5 ? 0.5 * start(r * 2) : 0.5 * end((r - 0.5) * 2) + 0.5; };
}

std::map<std::string, Transition>& table() {
    static std::map<std::string, Transition> t = {
        {Transitions::LINEAR, [](double r) { return r; }},
        {Transitions::EASE_IN, easeIn},
        {Transitions::EASE_OUT, easeOut},
        {Transitions::EASE_IN_OUT, combined(easeIn, easeOut)},
        {Transitions::EASE_OUT_IN, combined(easeOut, easeIn)},
        {Transitions::EASE_IN_BACK, easeInBack},
        {Transitions::EASE_OUT_BACK, easeOutBack},
        {Transitions::EASE_IN_OUT_BACK, combined(easeInBack, easeOutBack)},
        {Transitions::EASE_IN_BOUNCE, easeInBounce},
        {Transitions::EASE_OUT_BOUNCE, easeOutBounce},
        {Transitions::EASE_IN_OUT_BOUNCE, combined(easeInBounce, easeOutBounce)},
        {Transitions::EASE_IN_ELASTIC, easeInElastic},
        {Transitions::EASE_OUT_ELASTIC, easeOutElastic},
        {Transitions::EASE_IN_OUT_ELASTIC, combined(easeInElastic, easeOutElastic)},
    };
    return t;
}
}  // namespace

const Transition& Transitions::get(const std::string& name) {
    auto it = table().find(name);
    // There is no fallback to linear: callers unsure of a name ask has() first.
    if (it == table().end()) throw std::invalid_argument("Unknown transition: " + name);
    return it->second;
}

bool Transitions::has(const std::string& name) {
    return table().count(name) > 0;
}

void Transitions::add(const std::string& name, Transition fn) {
    table()[name] = std::move(fn);
}

}  // namespace engine
