#pragma once

#include "app/minigames/AAlertBlimboBaseball.h"

namespace app {

/// The baseball game's announcement of a pitch: "Pitch" and the pitch's number; when it has faded,
/// BLIMBO_PITCH (bubbling).
class AlertBlimboPitch : public AAlertBlimboBaseball {
public:
    static constexpr const char* BLIMBO_PITCH = "BLIMBO_PITCH";
    static constexpr const char* TEXT_KEY = "BLIMBO_PITCH";
    static constexpr const char* NAME = "alertBlimboPitch";

    /// `roundNumber`: the pitches already thrown (0 for the first).
    explicit AlertBlimboPitch(int roundNumber);
    ~AlertBlimboPitch() override;

    /// The pitch's text: the translation of BLIMBO_PITCH, a space and roundNumber + 1.
    static std::string textFor(int roundNumber);

protected:
    void _onAnimationFinish() override;
};

}  // namespace app
