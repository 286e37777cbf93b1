#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace app {

/// What the flow controller asks of the level catalogue and progress.
class ILevelCatalogue {
public:
    virtual ~ILevelCatalogue() = default;
    virtual int currentLevel() const = 0;
    /// False, and no change, when the level is locked or beyond the catalogue.
    virtual bool setCurrentLevel(int level) = 0;
    virtual void nextLevel() = 0;
    /// The catalogue entry, or nullopt beyond the catalogue.
    virtual std::optional<nlohmann::json> getLevelData(int level) const = 0;
    /// Whether a finished level waits for the world map to show its result.
    virtual bool hasLastFinishedLevelData() const = 0;
    /// The player's choice to hear names spoken (the pause menu's speech button); on unless turned
    /// off. A catalogue without a store keeps it for the run.
    virtual bool speaking() const { return _speaking; }
    virtual void setSpeaking(bool on) { _speaking = on; }

private:
    bool _speaking = true;
};

}  // namespace app
