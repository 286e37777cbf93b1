#pragma once

#include "app/game/ILevelCatalogue.h"

#include "framework/utils/ClassRegistry.h"
#include "framework/utils/SingleInstance.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class PersistentRecord;
class PersistentStore;
}  // namespace engine

namespace app {

/// The campaign: the level catalogue, the current and unlocked levels, each
/// level's best stars, the mascot's evolution step and the tutorials seen, saved
/// in the persistent store after every change. Finishing a level also prepares
/// the finished-level record the world map plays once.
class LevelManager : public framework::SingleInstance<LevelManager>, public ILevelCatalogue {
public:
    static constexpr const char* LEVELS_SHARED_OBJECT =
        "com.vedizuvav.zedidod.mundora.game.levels.LevelManager.LEVELS_SHARED_OBJECT";
    /// Finishing the level at XP_LEVELS[i] raises the evolution step to i + 1.
    static constexpr std::array<int, 4> XP_LEVELS{1, 8, 18, 28};
    static constexpr int MAX_XP = 4;
    static constexpr int MAX_SCORE = 3;
    /// The level and minigame classes the name lookups may answer.
    static inline const std::vector<std::string> LEVELS{"DragLevel", "PrecisionLevel", "QuizzLevel"};
    static inline const std::vector<std::string> MINIGAMES{"MiniGameBaseball", "MiniGameCorrida",
                                                           "MiniGameSavanna"};

    /// What the next instance is built from: the parsed levels.json and the store
    /// (tests). Without it the instance takes the asset store's "levels" and a
    /// store in the runtime's data directory.
    static void prepare(const nlohmann::json& catalogue, std::shared_ptr<engine::PersistentStore> store);

    /// Constructing it other than through `instance()` throws. Opens the progress
    /// record, repairs what a damaged record holds (logging what it drops) and
    /// logs the record.
    LevelManager();
    ~LevelManager() override;

    // --- the flow's view (ILevelCatalogue) ---
    int currentLevel() const override;
    /// False, and no change, when `level` is above lastUnlockedLevel, negative or
    /// not below the number of levels; otherwise sets it, saves, true.
    bool setCurrentLevel(int level) override;
    /// setCurrentLevel(currentLevel + 1).
    void nextLevel() override;
    std::optional<nlohmann::json> getLevelData(int level) const override;
    /// The catalogue's own entry (not a copy), which a level keeps and may add fields to; null
    /// beyond the catalogue.
    nlohmann::json* levelRecord(int level);
    bool hasLastFinishedLevelData() const override;
    /// The record's `speech`: true when absent (records written before the setting existed).
    bool speaking() const override;
    /// Stores the setting and saves.
    void setSpeaking(bool on) override;

    /// gameplay + "Level", when it names one of LEVELS; nullopt beyond the catalogue.
    std::optional<std::string> getLevelClass(int levelIndex) const;
    /// "MiniGame" + minigame, when it names one of MINIGAMES; nullopt beyond the
    /// catalogue or without a minigame.
    std::optional<std::string> getMinigame(int levelIndex) const;
    /// A new object of the level class the entry names, from the registry of
    /// `Base` (each level class adds itself there under its name); null when
    /// the entry names none or the class is not registered.
    template <class Base>
    std::shared_ptr<Base> createLevel(int levelIndex) const {
        return _create<Base>(getLevelClass(levelIndex));
    }
    /// The same for the minigame that follows the level.
    template <class Base>
    std::shared_ptr<Base> createMinigame(int levelIndex) const {
        return _create<Base>(getMinigame(levelIndex));
    }
    /// The level's time limit in milliseconds; nullopt for an untimed level.
    std::optional<int> getLevelDuration(int level) const;
    /// -1 beyond the catalogue, 0 without a stored result, else the stored stars.
    int getLevelScore(int level) const;
    /// Keeps the higher of `score` (clamped to 0..3) and the stored stars; saves.
    /// Ignored beyond the catalogue.
    void saveLevel(int levelIndex, int score);
    /// The end of a level, whatever its score: unlocks the next level from the
    /// frontier, raises the evolution step, fills the finished-level record, saves.
    void finishLevel(int levelIndex, int score);
    /// The world map has shown the finished-level record: drops it.
    void validateLastFinishedLevel();
    void finishTutorial(const std::string& tutoName);
    bool isTutorialAvailable(const std::string& tutoName) const;
    /// Flushes the record; the outcome is logged, never thrown.
    void saveData();

    int lastUnlockedLevel() const;
    /// The mascot's evolution step (the record's xp).
    int playerXP() const;
    /// The catalogue's array of levels.
    const nlohmann::json& levels() const;
    int numLevels() const;
    /// The finished-level record, or null.
    const nlohmann::json* lastFinishedLevelData() const { return _finished.get(); }
    /// The progress record as stored.
    const nlohmann::json& progress() const;

private:
    std::shared_ptr<engine::PersistentStore> _store;
    engine::PersistentRecord* _record = nullptr;
    std::unique_ptr<nlohmann::json> _catalogue;
    std::unique_ptr<nlohmann::json> _finished;

    template <class Base>
    static std::shared_ptr<Base> _create(const std::optional<std::string>& name) {
        if (!name || !framework::ClassRegistry<Base>::has(*name)) return nullptr;
        return framework::ClassRegistry<Base>::create(*name);
    }
    nlohmann::json& _data();
    const nlohmann::json& _data() const;
    bool _inCatalogue(int level) const;
    /// Makes `d` the shape the game reads; true when it changed anything (each change logged when
    /// `report`).
    bool _repair(nlohmann::json& d, bool report) const;
};

}  // namespace app
