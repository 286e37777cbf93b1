#pragma once

#include "engine/animation/Transitions.h"

#include <functional>
#include <memory>

namespace app {

class Combo;

/// The "Perfect!" stamp the end panels put on a flawless play: the HUD's Combo badge with the text of
/// "PERFECT", turned ROTATION_DEGREES, at the top right corner of its panel. It comes in from scale
/// FROM_SCALE and transparent to TO_SCALE and opaque in DURATION, ease-in-out-back on the summary
/// panels of the popup (ease-in on the drag level's end-of-region panel). Named "perfectStamp".
class PerfectStamp {
public:
    static constexpr const char* TEXT_KEY = "PERFECT";
    static constexpr const char* NAME = "perfectStamp";
    static constexpr float ROTATION_DEGREES = 30;
    static constexpr float FROM_SCALE = 2;
    static constexpr float TO_SCALE = 0.5f;
    static constexpr double DURATION = 0.5;
    /// How far left of its panel's right edge the stamp's centre lies.
    static constexpr float MARGIN_RIGHT = 20;

    PerfectStamp() = delete;

    /// A new stamp for a panel `panelWidth` wide, at (panelWidth - MARGIN_RIGHT, 0), turned, at
    /// FROM_SCALE and transparent: add it to the panel, then stampIn.
    static std::shared_ptr<Combo> create(float panelWidth);
    /// Brings the stamp in on the game clock (tied to the stamp); `onComplete` runs at the end.
    /// `transition` is the easing of the stamp's arrival (engine::Transitions).
    static void stampIn(Combo& stamp, engine::Transition transition, std::function<void()> onComplete = {});
};

}  // namespace app
