#pragma once

#include "app/game/ILevelCatalogue.h"

#include <nlohmann/json.hpp>

namespace app {

/// The catalogue of levels.json with the progress of this run only (level 0
/// open, the next one opening as levels are finished). The flow uses it until a
/// persistent progress store is given to the game.
class SessionLevelCatalogue : public ILevelCatalogue {
public:
    /// `catalogue` is the parsed levels.json ({"levels": [...]}); anything else
    /// gives an empty catalogue.
    explicit SessionLevelCatalogue(const nlohmann::json& catalogue);

    int currentLevel() const override { return _currentLevel; }
    bool setCurrentLevel(int level) override;
    void nextLevel() override { setCurrentLevel(_currentLevel + 1); }
    std::optional<nlohmann::json> getLevelData(int level) const override;
    bool hasLastFinishedLevelData() const override { return _finishedPending; }

    int levelCount() const { return static_cast<int>(_levels.size()); }
    int lastUnlockedLevel() const { return _lastUnlockedLevel; }
    /// A level ended: the frontier level opens the next one.
    void finishLevel(int level);
    void validateLastFinishedLevel() { _finishedPending = false; }

private:
    nlohmann::json _levels = nlohmann::json::array();
    int _currentLevel = 0;
    int _lastUnlockedLevel = 0;
    bool _finishedPending = false;
};

}  // namespace app
