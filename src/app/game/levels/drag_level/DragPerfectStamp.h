#pragma once

#include "app/game/ui/Combo.h"

#include "engine/animation/Transitions.h"

#include <string>

namespace app {

/// The "Perfect!" stamp of the end panels: the HUD's combo badge with the text of "PERFECT", turned
/// 30 degrees about its centre. It is built hidden (scale 2, transparent) and comes in with
/// `comeIn`: to scale 0.5 and opaque in 0.5 s on the game clock.
class DragPerfectStamp : public Combo {
public:
    static constexpr const char* TEXT_KEY = "PERFECT";
    static constexpr const char* NAME = "perfectStamp";
    /// Radians (30 degrees).
    static constexpr float ROTATION = 0.5235987756f;
    static constexpr float START_SCALE = 2;
    static constexpr float END_SCALE = 0.5f;
    static constexpr double COME_IN_DURATION = 0.5;

    DragPerfectStamp();
    ~DragPerfectStamp() override;

    /// From scale 2 and transparent to scale 0.5 and opaque, with `transition`.
    void comeIn(engine::Transition transition);
    /// True once the stamp has come in.
    bool stamped() const { return _stamped; }

private:
    bool _stamped = false;
};

}  // namespace app
