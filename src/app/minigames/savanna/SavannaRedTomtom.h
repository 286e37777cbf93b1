#pragma once

#include "app/minigames/savanna/ASavannaTomtom.h"

namespace app {

/// The red drum: sound "tomtom", its light at (10, 75).
class SavannaRedTomtom : public ASavannaTomtom {
public:
    static constexpr const char* SOUND = "tomtom";

    explicit SavannaRedTomtom(std::shared_ptr<engine::AnimationClock> clock)
        : ASavannaTomtom(TOMTOM_RED, SOUND, 10, 75, std::move(clock)) {}
};

}  // namespace app
