#pragma once

#include "app/minigames/savanna/ASavannaTomtom.h"

namespace app {

/// The green drum: sound "tomtombass", its light at (0, 60).
class SavannaGreenTomtom : public ASavannaTomtom {
public:
    static constexpr const char* SOUND = "tomtombass";

    explicit SavannaGreenTomtom(std::shared_ptr<engine::AnimationClock> clock)
        : ASavannaTomtom(TOMTOM_GREEN, SOUND, 0, 60, std::move(clock)) {}
};

}  // namespace app
