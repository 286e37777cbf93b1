#pragma once

// The level catalogue and progress records of the level tests, played with the gameplay of the tests
// (ProbeGameplay.h).

#include "app/game/LevelManager.h"

#include "engine/store/PersistentStore.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace probe {

/// `name` made unique to this test process: the temp directory is shared by every test running on
/// the machine.
inline std::string processUnique(const std::string& name) {
    return name + "-" + std::to_string(::getpid());
}

/// Timed level's limit, in milliseconds.
constexpr int TIMED_DURATION = 20000;
/// Indexes in the catalogue below.
constexpr int UNTIMED = 0;
constexpr int TIMED = 1;
constexpr int UNKNOWN_GAMEPLAY = 2;
constexpr int LAST = 3;

/// Three questions a level; 1 right answer gives 1 star, 2 give 2, 3 give 3.
inline nlohmann::json catalogue() {
    const auto level = [](const char* gameplay, int number) {
        return nlohmann::json{
            {"gameplay", gameplay},
            {"level", number},
            {"nbQuestions", 3},
            {"regions", nlohmann::json::array({{{"name", "world"}, {"elements", {{"france"}}}}})},
            {"win", "win_condition"},
            {"lose", 0},
            {"scoring", {2, 3}}};
    };
    nlohmann::json levels = nlohmann::json::array();
    levels.push_back(level("Probe", 1));
    levels.push_back(level("Probe", 2));
    levels.back()["duration"] = TIMED_DURATION;
    levels.push_back(level("Mystery", 3));
    levels.push_back(level("Probe", 4));
    return {{"levels", levels}};
}

/// A progress record: levels up to `lastUnlocked` playable, `scores[i]` the stars stored for level i
/// (0: none).
inline nlohmann::json progress(int lastUnlocked, const std::vector<int>& scores = {}, int current = 0) {
    nlohmann::json levels = nlohmann::json::array();
    for (int s : scores) levels.push_back(s > 0 ? nlohmann::json{{"score", s}} : nlohmann::json(nullptr));
    return {{"levels", levels}, {"currentLevel", current}, {"lastUnlockedLevel", lastUnlocked}, {"xp", 0}};
}

/// Writes the progress record where the game reads it.
inline void writeProgress(const std::filesystem::path& dataDir, const nlohmann::json& record) {
    std::filesystem::create_directories(dataDir);
    std::ofstream(engine::PersistentStore(dataDir).fileFor(app::LevelManager::LEVELS_SHARED_OBJECT))
        << record.dump();
}

/// The stored progress record.
inline nlohmann::json readProgress(const std::filesystem::path& dataDir) {
    std::ifstream in(engine::PersistentStore(dataDir).fileFor(app::LevelManager::LEVELS_SHARED_OBJECT));
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace probe
