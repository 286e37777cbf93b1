#pragma once

#include <string>

namespace mascots {

/// The curves a keyframe may name for the segment that follows it, by the names of the
/// skeleton description ("linear", "step", "easeIn", ... "easeInOutElastic").
enum class Easing {
    LINEAR,
    STEP,
    EASE_IN,
    EASE_OUT,
    EASE_IN_OUT,
    EASE_IN_BACK,
    EASE_OUT_BACK,
    EASE_IN_OUT_BACK,
    EASE_OUT_BOUNCE,
    EASE_OUT_ELASTIC,
    EASE_IN_OUT_ELASTIC
};

/// Parses an easing name; returns false for an unknown one.
bool parseEasing(const std::string& name, Easing& out);

/// The name of e in the skeleton description.
const char* easingName(Easing e);

/// The eased fraction of u in [0, 1] (the standard easing equations).
double ease(Easing e, double u);

}  // namespace mascots
