// The speaking setting in the progress record: on by default, stored and read back, and read
// tolerantly from records written before it existed or damaged.
#include "app/game/LevelManager.h"

#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using app::LevelManager;
using nlohmann::json;

namespace {

// Two identical levels are the least that suits the records below, whose currentLevel and
// lastUnlockedLevel are 1, counted from 0.
json catalogue() {
    // In nested braces, a list made only of pairs that begin with a string becomes a JSON object.
    // Lists that must stay arrays are therefore spelled json::array.
    json level = {{"gameplay", "Quizz"},
                  {"nbQuestions", 1},
                  {"scoring", {1, 2}},
                  {"regions",
                   json::array({{{"name", "world"}, {"elements", json::array({json::array({"france"})})}}})}};
    return {{"levels", json::array({level, level})}};
}

class SpeechSettingTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        // The manager is a singleton and the log is shared too; both would carry over from the
        // test before.
        LevelManager::destroyInstance();
        engine::Log::clear();
        // Process number and test name keep runs at the same time out of each other's directories.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("mundora-speech-setting-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        LevelManager::destroyInstance();
        std::filesystem::remove_all(dir);
    }
    // Plays the part of a new run of the game: the old manager goes and a new one reads the same
    // directory, so whatever it knows came from disk. References from an earlier call are invalid
    // afterwards.
    LevelManager& open() {
        LevelManager::destroyInstance();
        LevelManager::prepare(catalogue(), std::make_shared<engine::PersistentStore>(dir));
        return LevelManager::instance();
    }
    std::filesystem::path file() const {
        return engine::PersistentStore(dir).fileFor(LevelManager::LEVELS_SHARED_OBJECT);
    }
    /// A record as an older game wrote it: no last-good copy beside it (a copy would be preferred to a
    /// record that needs repairing).
    void write(const std::string& text) const {
        std::filesystem::create_directories(dir);
        std::filesystem::remove(file().string() + ".last-good");
        std::ofstream(file()) << text;
    }
    // Reads the file afresh on each call, so a setter passes only if it has written the record by
    // the time it returns. A missing file makes the parser throw.
    json onDisk() const {
        std::ifstream in(file());
        return json::parse(in);
    }
};

TEST_F(SpeechSettingTest, OnForANewPlayerAndStoredOnceChanged) {
    auto& lm = open();
    EXPECT_TRUE(lm.speaking());
    // The record itself must already exist after opening, or parsing would throw; only the speech
    // entry is absent.
    EXPECT_FALSE(onDisk().contains("speech")) << "nothing written until the player chooses";
    lm.setSpeaking(false);
    EXPECT_FALSE(lm.speaking());
    EXPECT_EQ(onDisk()["speech"], false);

    EXPECT_FALSE(open().speaking()) << "read back in the next run";
    open().setSpeaking(true);
    EXPECT_EQ(onDisk()["speech"], true);
    EXPECT_TRUE(open().speaking());
}

TEST_F(SpeechSettingTest, RecordsWithoutItOrWithABadValueMeanOnAndKeepTheirProgress) {
    struct Case {
        const char* record;
        // Whether the log must mention "speech": an absent entry is normal in an older record and
        // stays silent, while a present one that is not a boolean, null included, is reported.
        bool logged;
    };
    const Case cases[] = {
        {R"({"levels": [{"score": 2}], "currentLevel": 1, "lastUnlockedLevel": 1, "xp": 1})", false},
        {R"({"levels": [{"score": 2}], "currentLevel": 1, "lastUnlockedLevel": 1, "xp": 1, "speech": "no"})",
         true},
        {R"({"levels": [{"score": 2}], "currentLevel": 1, "lastUnlockedLevel": 1, "xp": 1, "speech": 0})",
         true},
        {R"({"levels": [{"score": 2}], "currentLevel": 1, "lastUnlockedLevel": 1, "xp": 1, "speech": null})",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // Without this, a line logged for one case would count for the next.
        engine::Log::clear();
        write(c.record);
        auto& lm = open();
        EXPECT_TRUE(lm.speaking());
        // One bad entry must not cost the player the rest: score, unlocked level and experience
        // come through as written.
        EXPECT_EQ(lm.getLevelScore(0), 2);
        EXPECT_EQ(lm.lastUnlockedLevel(), 1);
        EXPECT_EQ(lm.playerXP(), 1);
        EXPECT_EQ(engine::Log::contains("speech"), c.logged);
        lm.setSpeaking(false);
        EXPECT_EQ(onDisk()["speech"], false);
        // Storing the setting rewrites the record, so the levels are compared too. The braces
        // spell an array with one object, [{"score": 2}].
        EXPECT_EQ(onDisk()["levels"], json::array({{{"score", 2}}}));
    }
}

}  // namespace
