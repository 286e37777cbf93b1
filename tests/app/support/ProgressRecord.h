#pragma once

#include "app/game/LevelManager.h"

#include "engine/store/PersistentStore.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <vector>

/// A stored campaign: `current` the current level, `lastUnlocked` the last open one, `xp` the
/// mascot's step, and the stars of the first levels.
inline nlohmann::json progressRecord(int current, int lastUnlocked, int xp,
                                     const std::vector<int>& stars = {}) {
    nlohmann::json levels = nlohmann::json::array();
    for (int s : stars) levels.push_back({{"score", s}});
    return {{"levels", levels}, {"currentLevel", current}, {"lastUnlockedLevel", lastUnlocked}, {"xp", xp}};
}

/// Writes the progress record into a records directory, as a game of an earlier run left it.
inline void writeProgressRecord(const std::filesystem::path& dir, const nlohmann::json& record) {
    std::filesystem::create_directories(dir);
    std::ofstream(engine::PersistentStore(dir).fileFor(app::LevelManager::LEVELS_SHARED_OBJECT))
        << record.dump();
}
