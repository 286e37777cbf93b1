#pragma once

#include "app/tuto/ITutoManager.h"

namespace app {

/// The game's tutorials by name: "DragLevelTuto", "QuizzLevelTuto" and "PrecisionLevelTuto". A name is
/// available until the progress record lists it as finished (the minigames ask for their own names).
class TutoManager : public ITutoManager {
public:
    static constexpr const char* DRAG = "DragLevelTuto";
    static constexpr const char* QUIZZ = "QuizzLevelTuto";
    static constexpr const char* PRECISION = "PrecisionLevelTuto";

    bool isAvailable(const std::string& name) const override;
    /// Null for any other name.
    std::shared_ptr<Tuto> createTuto(const std::string& name) override;
};

}  // namespace app
