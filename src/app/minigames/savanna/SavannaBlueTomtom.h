#pragma once

#include "app/minigames/savanna/ASavannaTomtom.h"

namespace app {

/// The blue drum: sound "tomtomhigh", its light at (0, 70).
class SavannaBlueTomtom : public ASavannaTomtom {
public:
    static constexpr const char* SOUND = "tomtomhigh";

    explicit SavannaBlueTomtom(std::shared_ptr<engine::AnimationClock> clock)
        : ASavannaTomtom(TOMTOM_BLUE, SOUND, 0, 70, std::move(clock)) {}
};

}  // namespace app
