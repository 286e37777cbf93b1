#pragma once

#include <optional>
#include <string_view>

#include "engine/animation/Transitions.h"

namespace engine {

/// A transition with the name data files give it ("easeOutBack").
struct NamedTransition {
    std::string_view name;
    Transition transition;
};

/// Every standard transition by name: the one table for the data that names curves (skeleton
/// descriptions, the mascot rigs). Header only, so the build-time tools share it without linking.
inline constexpr NamedTransition TRANSITION_NAMES[] = {
    {"linear", Transitions::LINEAR},
    {"easeIn", Transitions::EASE_IN},
    {"easeOut", Transitions::EASE_OUT},
    {"easeInOut", Transitions::EASE_IN_OUT},
    {"easeOutIn", Transitions::EASE_OUT_IN},
    {"easeInBack", Transitions::EASE_IN_BACK},
    {"easeOutBack", Transitions::EASE_OUT_BACK},
    {"easeInOutBack", Transitions::EASE_IN_OUT_BACK},
    {"easeInBounce", Transitions::EASE_IN_BOUNCE},
    {"easeOutBounce", Transitions::EASE_OUT_BOUNCE},
    {"easeInOutBounce", Transitions::EASE_IN_OUT_BOUNCE},
    {"easeInElastic", Transitions::EASE_IN_ELASTIC},
    {"easeOutElastic", Transitions::EASE_OUT_ELASTIC},
    {"easeInOutElastic", Transitions::EASE_IN_OUT_ELASTIC},
};

/// How a keyframe goes on to the next one: along a curve, or as a step (it holds, then jumps at the
/// next key). Named "step" or by a transition's name in the data.
struct Easing {
    Transition curve{};
    bool step = false;

    /// Progress at `ratio` of the way to the next key; a ratio outside 0..1 holds the nearest end.
    constexpr double apply(double ratio) const {
        if (ratio <= 0) return 0;
        if (ratio >= 1) return 1;
        return step ? 0 : curve(ratio);
    }

    /// The easing a data file names; nullopt for an unknown name.
    static constexpr std::optional<Easing> named(std::string_view name) {
        if (name == "step") return Easing{.step = true};
        for (const NamedTransition& t : TRANSITION_NAMES) {
            if (t.name == name) return Easing{.curve = t.transition};
        }
        return std::nullopt;
    }

    /// The name to write in data ("linear" for a curve outside the table).
    constexpr std::string_view name() const {
        if (step) return "step";
        for (const NamedTransition& t : TRANSITION_NAMES) {
            if (t.transition == curve) return t.name;
        }
        return "linear";
    }

    friend constexpr bool operator==(const Easing&, const Easing&) = default;
};

}  // namespace engine
