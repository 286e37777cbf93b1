/*
 * Runs LevelManager against a real PersistentStore in a temporary directory and compares three
 * views of the same progress: what the manager answers, what the record file holds and what the
 * log says. open() stands for one start of the game: it drops the previous instance, prepares a
 * catalogue and a store, and has the manager take up whatever record the directory holds. Tests of
 * damaged data therefore write their file before open(), and tests of a later run call open() a
 * second time on the same directory. The manager instance and the log are shared by the whole
 * process, so both are reset before each test, and again inside tests that go through several
 * cases.
 */
#include "app/game/LevelManager.h"

#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using app::LevelManager;
using nlohmann::json;

namespace {

// Indexes run from 0 to 29. The last evolution step tested is at level 28, so a shorter catalogue
// would leave no level after it to show that nothing more is added.
constexpr int NUM_LEVELS = 30;

// A catalogue of the shipped form: gameplays in turn, minigames after levels 1, 4 and 7, a timed level 5.
json fixtureCatalogue() {
    json levels = json::array();
    const char* gameplays[] = {"Drag", "Quizz", "Precision"};
    // The index is zero-based while the "level" field counts from 1. For i = 5 this gives gameplay
    // Precision, level 6, 10 questions, the single scoring value 40000 and, from the line further
    // down, a duration of 90000.
    for (int i = 0; i < NUM_LEVELS; ++i) {
        json level = {
            {"gameplay", gameplays[i % 3]},
            {"level", i + 1},
            {"nbQuestions", i % 3 == 0 ? 3 : 10},
            {"regions",
             json::array({{{"name", "world"}, {"elements", json::array({json::array({"france"})})}}})},
            {"win", "win_condition"},
            {"lose", 0},
            {"scoring", i % 3 == 2 ? json::array({40000}) : json::array({5, 10})}};
        if (i == 1) level["minigame"] = "Corrida";
        if (i == 4) level["minigame"] = "Savanna";
        if (i == 7) level["minigame"] = "Baseball";
        if (i == 5) level["duration"] = 90000;
        levels.push_back(level);
    }
    // The inner braces form a key and value pair, which makes nlohmann build an object with the
    // key "levels" rather than an array.
    return {{"levels", levels}};
}

// Gives each test an empty starting point. Progress lives in a singleton, so an instance left by
// one test would otherwise carry its unlocked levels into the next.
class LevelManagerTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        LevelManager::destroyInstance();
        engine::Log::clear();
        // The test's own name is part of the path, so tests of this suite running in parallel
        // processes do not share a record. The directory is only removed here, not created: a
        // first start has to cope with its absence.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("mundora-progress-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        LevelManager::destroyInstance();
        std::filesystem::remove_all(dir);
    }

    // Acts as a restart when called again: memory is dropped, files stay. A reference returned by
    // an earlier call is dead after this one, so callers must go on with the new one.
    LevelManager& open(engine::PersistentStoreOptions options = {}, json catalogue = fixtureCatalogue()) {
        LevelManager::destroyInstance();
        LevelManager::prepare(catalogue, std::make_shared<engine::PersistentStore>(dir, std::move(options)));
        return LevelManager::instance();
    }
    // Asks a temporary store for the path, so the rule that turns a record name into a file name
    // is not repeated in the tests.
    std::filesystem::path recordFile() const {
        return engine::PersistentStore(dir).fileFor(LevelManager::LEVELS_SHARED_OBJECT);
    }
    // Reads the file afresh at each call and never goes through the manager. A missing or
    // malformed file makes the parse throw, which fails the calling test.
    json onDisk() const {
        std::ifstream in(recordFile());
        return json::parse(in);
    }
    // An output stream does not create directories, hence the first step. The unnamed stream
    // closes at the end of its statement, so the whole text is on disk before the caller opens the
    // manager.
    void writeRecord(const std::string& text) const {
        std::filesystem::create_directories(dir);
        std::ofstream(recordFile()) << text;
    }
};

TEST_F(LevelManagerTest, ANewInstallationWritesTheDefaults) {
    auto& lm = open();
    EXPECT_EQ(lm.currentLevel(), 0);
    EXPECT_EQ(lm.lastUnlockedLevel(), 0);
    EXPECT_EQ(lm.playerXP(), 0);
    EXPECT_EQ(lm.getLevelScore(0), 0);
    EXPECT_EQ(lm.numLevels(), NUM_LEVELS);
    EXPECT_FALSE(lm.setCurrentLevel(1)) << "only level 0 is playable";
    // The exact comparison also proves that no "tutorials" key is written yet. The extra
    // parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(onDisk(),
              (json{{"levels", json::array()}, {"currentLevel", 0}, {"lastUnlockedLevel", 0}, {"xp", 0}}));
    EXPECT_TRUE(engine::Log::contains("Value flushed to disk."));
    EXPECT_TRUE(engine::Log::contains("\"lastUnlockedLevel\": 0")) << "the record is logged as indented JSON";
    EXPECT_EQ(lm.lastFinishedLevelData(), nullptr);
}

TEST_F(LevelManagerTest, DirectConstructionIsRefused) {
    try {
        // Caught by hand instead of with EXPECT_THROW because the message is compared as well. If
        // the constructor returned, FAIL would end the test here.
        LevelManager direct;
        FAIL() << "constructed";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiation failed: Use LevelManager.instance instead of new.");
    }
}

TEST_F(LevelManagerTest, FinishingTheFrontierUnlocksAndAReplayKeepsTheBest) {
    auto& lm = open();
    // Level 0 is the last unlocked one, so finishing it moves the frontier from 0 to 1.
    lm.finishLevel(0, 2);
    EXPECT_EQ(lm.lastUnlockedLevel(), 1);
    EXPECT_EQ(lm.getLevelScore(0), 2);
    // An assertion that ends the test, since the next line dereferences the pointer.
    ASSERT_NE(lm.lastFinishedLevelData(), nullptr);
    EXPECT_EQ(*lm.lastFinishedLevelData(), (json{{"score", 2}, {"unlockNextLevel", true}}));
    EXPECT_EQ(onDisk()["levels"], json::array({{{"score", 2}}}));

    // Clears the pending record. Without this the next finish would add to the old one, and its
    // "unlockNextLevel" flag would still be there to break the exact comparison below.
    lm.validateLastFinishedLevel();
    EXPECT_FALSE(lm.hasLastFinishedLevelData());
    lm.finishLevel(0, 1);
    EXPECT_EQ(lm.getLevelScore(0), 2);
    EXPECT_EQ(*lm.lastFinishedLevelData(), (json{{"score", 2}})) << "the stored best, no new unlock";
    EXPECT_EQ(lm.lastUnlockedLevel(), 1);
}

TEST_F(LevelManagerTest, ARetryBeforeTheMapShowedTheRecordKeepsItAndAddsFlags) {
    auto& lm = open();
    lm.finishLevel(0, 0);  // lost, but the frontier opens the next level even with 0 stars
    EXPECT_EQ(lm.lastUnlockedLevel(), 1);
    lm.setCurrentLevel(1);
    lm.finishLevel(1, 3);
    // The pending record of level 0 was never validated, so it keeps its score 0 and its unlock
    // flag, and finishing level 1 only adds "xpStep". The 3 stars go to the stored result of level
    // 1, not into this record.
    EXPECT_EQ(*lm.lastFinishedLevelData(), (json{{"score", 0}, {"unlockNextLevel", true}, {"xpStep", 1}}));
    EXPECT_EQ(lm.getLevelScore(1), 3);
}

TEST_F(LevelManagerTest, EvolutionStepsRiseOnceAndNeverFall) {
    auto& lm = open();
    // Finishing level 1 is what gives the first step, so xp is 1 after these two rounds.
    for (int i = 0; i <= 1; ++i) lm.finishLevel(i, 1);
    EXPECT_EQ(lm.playerXP(), 1);
    EXPECT_EQ((*lm.lastFinishedLevelData())["xpStep"], 1);
    lm.validateLastFinishedLevel();
    // A better score on a replay is stored, but the step of this level has already been counted.
    lm.finishLevel(1, 3);
    EXPECT_EQ(lm.playerXP(), 1);
    EXPECT_FALSE(lm.lastFinishedLevelData()->contains("xpStep"));

    // Steps 2, 3 and 4 at levels 8, 18 and 28; a level between changes nothing.
    const struct {
        int level;
        int xp;
        bool step;
    } cases[] = {{2, 1, false}, {8, 2, true}, {9, 2, false}, {18, 3, true}, {28, 4, true}, {29, 4, false}};
    // Levels are finished in order, and the record is validated before each finish so that
    // "xpStep" can only come from the level just played. At i = 8 xp goes from 1 to 2 and the flag
    // is present; at i = 9 xp stays 2 and the flag is absent.
    for (int i = 2; i < NUM_LEVELS; ++i) {
        lm.validateLastFinishedLevel();
        lm.finishLevel(i, 1);
        for (const auto& c : cases)
            if (c.level == i) {
                EXPECT_EQ(lm.playerXP(), c.xp) << "level " << i;
                EXPECT_EQ(lm.lastFinishedLevelData()->contains("xpStep"), c.step) << "level " << i;
            }
    }
    // Replaying level 8 with xp 4 does not lower it.
    lm.finishLevel(8, 3);
    // The step belonging to level 8 is 2; assigning it blindly on a replay would take xp from 4
    // back to 2.
    EXPECT_EQ(lm.playerXP(), 4);
    EXPECT_EQ(onDisk()["xp"], 4);
}

TEST_F(LevelManagerTest, TheLastLevelEndsTheCampaignAndUnlocksNothing) {
    auto& lm = open();
    // Finishes levels 0 to 28. Each one opens its successor, which leaves the frontier on 29, the
    // last index.
    for (int i = 0; i < NUM_LEVELS - 1; ++i) lm.finishLevel(i, 1);
    EXPECT_EQ(lm.lastUnlockedLevel(), NUM_LEVELS - 1);
    // The 29 finishes above piled their flags into one record. It has to go before the exact
    // comparison with only "score" and "lastLevel".
    lm.validateLastFinishedLevel();
    lm.finishLevel(NUM_LEVELS - 1, 3);
    EXPECT_EQ(*lm.lastFinishedLevelData(), (json{{"score", 3}, {"lastLevel", true}}));
    EXPECT_EQ(lm.lastUnlockedLevel(), NUM_LEVELS - 1);
    // Puts the player on index 29, so that nextLevel would have to move to 30, which the catalogue
    // does not have.
    ASSERT_TRUE(lm.setCurrentLevel(NUM_LEVELS - 1));
    lm.nextLevel();
    EXPECT_EQ(lm.currentLevel(), NUM_LEVELS - 1) << "no level after the last";
}

TEST_F(LevelManagerTest, CurrentLevelMovesOnlyAmongUnlockedLevels) {
    auto& lm = open();
    lm.finishLevel(0, 1);
    lm.finishLevel(1, 1);
    // Two finishes have unlocked levels 0 to 2. Index 3 exists but is locked; -1 and 30 do not
    // exist. The order matters: the last accepted case leaves the current level on 1, from where
    // the nextLevel calls below start.
    const struct {
        int level;
        bool accepted;
    } cases[] = {{3, false}, {-1, false}, {NUM_LEVELS, false}, {2, true}, {0, true}, {1, true}};
    for (const auto& c : cases) {
        // Taken before the call, because a refused move must leave the current level exactly where
        // it was.
        const int before = lm.currentLevel();
        EXPECT_EQ(lm.setCurrentLevel(c.level), c.accepted) << c.level;
        EXPECT_EQ(lm.currentLevel(), c.accepted ? c.level : before) << c.level;
    }
    lm.nextLevel();
    EXPECT_EQ(lm.currentLevel(), 2);
    lm.nextLevel();
    EXPECT_EQ(lm.currentLevel(), 2) << "level 3 is locked";
    EXPECT_EQ(onDisk()["currentLevel"], 2);
}

TEST_F(LevelManagerTest, OutOfRangeIndexesChangeNothing) {
    auto& lm = open();
    // One below the range, the first index past it and one far past it.
    for (int index : {-1, NUM_LEVELS, 1000}) {
        // The value -1 means that there is no such level, which keeps it apart from 0, the answer
        // for a level without a result.
        EXPECT_EQ(lm.getLevelScore(index), -1) << index;
        EXPECT_FALSE(lm.getLevelData(index)) << index;
        EXPECT_FALSE(lm.getLevelClass(index)) << index;
        EXPECT_FALSE(lm.getMinigame(index)) << index;
        lm.saveLevel(index, 3);
        lm.finishLevel(index, 3);
    }
    // Both writing calls in the loop must have been ignored, so the check covers the pending
    // record, the file and the frontier.
    EXPECT_FALSE(lm.hasLastFinishedLevelData());
    EXPECT_EQ(onDisk()["levels"], json::array());
    EXPECT_EQ(lm.lastUnlockedLevel(), 0);
}

TEST_F(LevelManagerTest, SaveLevelKeepsTheHigherScoreWithinZeroToThree) {
    auto& lm = open();
    // Level 3 is still locked at this point: saveLevel stores a result without looking at the
    // frontier.
    lm.saveLevel(3, 2);
    EXPECT_EQ(lm.getLevelScore(3), 2);
    EXPECT_EQ(lm.getLevelScore(2), 0) << "a hole before it reads as no result";
    lm.saveLevel(3, 1);
    EXPECT_EQ(lm.getLevelScore(3), 2);
    // Brought down to the maximum of 3 before it is stored, so it still counts as an improvement
    // on 2.
    lm.saveLevel(3, 7);
    EXPECT_EQ(lm.getLevelScore(3), 3);
    // Results are stored by position. Levels 0 to 2 have none, and null holds their places so that
    // the score stays at index 3.
    EXPECT_EQ(onDisk()["levels"], json::parse(R"([null, null, null, {"score": 3}])"));
}

TEST_F(LevelManagerTest, ClassesMinigamesAndDurationsByName) {
    auto& lm = open();
    // The class name is the gameplay with "Level" after it, and the minigame class is the
    // catalogue's name with "MiniGame" before it.
    EXPECT_EQ(lm.getLevelClass(0), "DragLevel");
    EXPECT_EQ(lm.getLevelClass(1), "QuizzLevel");
    EXPECT_EQ(lm.getLevelClass(2), "PrecisionLevel");
    EXPECT_EQ(lm.getMinigame(1), "MiniGameCorrida");
    EXPECT_EQ(lm.getMinigame(4), "MiniGameSavanna");
    EXPECT_EQ(lm.getMinigame(7), "MiniGameBaseball");
    EXPECT_FALSE(lm.getMinigame(0));
    EXPECT_EQ(lm.getLevelDuration(5), 90000);
    EXPECT_FALSE(lm.getLevelDuration(4));

    // Names outside the known set give an empty result instead of a made-up class name, and the
    // rest of the catalogue still loads.
    json odd = fixtureCatalogue();
    odd["levels"][0]["gameplay"] = "Puzzle";
    odd["levels"][1]["minigame"] = "Chess";
    auto& other = open({}, odd);
    EXPECT_FALSE(other.getLevelClass(0));
    EXPECT_FALSE(other.getMinigame(1));
}

// Base type for the registry test. The virtual destructor is needed because the created objects
// are owned and destroyed through the base type.
struct FakeLevel {
    virtual ~FakeLevel() = default;
    virtual std::string kind() const = 0;
};
struct FakeQuizz : FakeLevel {
    std::string kind() const override { return "quiz"; }
};
struct FakeCorrida : FakeLevel {
    std::string kind() const override { return "corrida"; }
};

TEST_F(LevelManagerTest, LevelAndMinigameObjectsComeFromTheRegistryByName) {
    // Creation takes two lookups: the catalogue turns an index into a class name, and the registry
    // turns that name into an object. A gap in either one ends in a null pointer, as the failing
    // cases below show.
    framework::ClassRegistry<FakeLevel>::add<FakeQuizz>("QuizzLevel");
    framework::ClassRegistry<FakeLevel>::add<FakeCorrida>("MiniGameCorrida");
    auto& lm = open();
    auto quiz = lm.createLevel<FakeLevel>(1);
    ASSERT_NE(quiz, nullptr);
    EXPECT_EQ(quiz->kind(), "quiz");
    EXPECT_EQ(lm.createLevel<FakeLevel>(0), nullptr) << "DragLevel is not registered here";
    EXPECT_EQ(lm.createLevel<FakeLevel>(NUM_LEVELS), nullptr);
    auto corrida = lm.createMinigame<FakeLevel>(1);
    ASSERT_NE(corrida, nullptr);
    EXPECT_EQ(corrida->kind(), "corrida");
    EXPECT_EQ(lm.createMinigame<FakeLevel>(0), nullptr) << "no minigame after level 0";
}

TEST_F(LevelManagerTest, TutorialsAreAppendedEvenTwice) {
    auto& lm = open();
    EXPECT_TRUE(lm.isTutorialAvailable("DragLevelTuto"));
    EXPECT_FALSE(onDisk().contains("tutorials")) << "created at the first completed tutorial";
    // Completed tutorials form a plain list without removal of duplicates. Two calls leave two
    // entries, so code reading it must ask whether a name is present and not rely on the length.
    lm.finishTutorial("DragLevelTuto");
    lm.finishTutorial("DragLevelTuto");
    EXPECT_FALSE(lm.isTutorialAvailable("DragLevelTuto"));
    EXPECT_TRUE(lm.isTutorialAvailable("QuizzLevelTuto"));
    EXPECT_EQ(onDisk()["tutorials"], json::array({"DragLevelTuto", "DragLevelTuto"}));
}

TEST_F(LevelManagerTest, ProgressSurvivesANewRun) {
    {
        auto& lm = open();
        lm.finishLevel(0, 3);
        lm.finishLevel(1, 2);
        lm.setCurrentLevel(2);
        lm.finishTutorial("QuizzLevelTuto");
    }
    // The second open() is the restart; the end of the block above destroys nothing. The xp of 1
    // expected below comes from finishing level 1.
    auto& lm = open();
    EXPECT_EQ(lm.currentLevel(), 2);
    EXPECT_EQ(lm.lastUnlockedLevel(), 2);
    EXPECT_EQ(lm.getLevelScore(0), 3);
    EXPECT_EQ(lm.getLevelScore(1), 2);
    EXPECT_EQ(lm.playerXP(), 1);
    EXPECT_FALSE(lm.isTutorialAvailable("QuizzLevelTuto"));
    EXPECT_FALSE(lm.hasLastFinishedLevelData()) << "the finished-level record lives in memory only";
}

TEST_F(LevelManagerTest, ACrashDuringASaveLeavesTheLastWholeRecord) {
    {
        auto& lm = open();
        lm.finishLevel(0, 2);
    }
    // The record after level 0 alone, which is what a reader must still find while the next save
    // is under way.
    const json before = onDisk();
    json seenMidWrite;
    engine::PersistentStoreOptions options;
    // The moment the new file is written but not yet in place: another reader (the next run
    // after a crash) finds the previous record whole.
    options.beforeRename = [&] {
        std::ifstream in(recordFile());
        seenMidWrite = json::parse(in);
    };
    auto& lm = open(options);
    lm.finishLevel(1, 3);
    // The hook overwrites this value at each save, so the equality also requires finishLevel to
    // put the score, the frontier and xp into a single save. After a first partial save, the hook
    // would have seen a changed record.
    EXPECT_EQ(seenMidWrite, before);
    EXPECT_EQ(onDisk()["lastUnlockedLevel"], 2);
}

TEST_F(LevelManagerTest, SaveOutcomesAreLoggedAndNeverThrown) {
    {
        engine::PersistentStoreOptions ask;
        ask.askPermission = true;
        // Built here rather than by open(), because the test has to keep the store in order to
        // answer its permission request.
        auto store = std::make_shared<engine::PersistentStore>(dir, ask);
        LevelManager::destroyInstance();
        LevelManager::prepare(fixtureCatalogue(), store);
        auto& lm = LevelManager::instance();
        EXPECT_TRUE(engine::Log::contains("Requesting permission to save object..."));
        // The save waits for this answer. The outcome lines and the file are checked only
        // afterwards.
        store->answerPermission(true);
        EXPECT_TRUE(engine::Log::contains("User closed permission dialog..."));
        EXPECT_TRUE(engine::Log::contains("User granted permission -- value saved."));
        EXPECT_TRUE(std::filesystem::exists(recordFile()));
        lm.finishLevel(0, 1);
        // Refuses the save requested by finishLevel just above. The frontier of 1 then exists in
        // memory only.
        store->answerPermission(false);
        EXPECT_TRUE(engine::Log::contains("User denied permission -- value not saved."));
        EXPECT_EQ(lm.lastUnlockedLevel(), 1) << "the values in memory stay in force";
    }

    // A data directory that cannot be created: an error line, the game goes on.
    engine::Log::clear();
    std::filesystem::create_directories(dir);
    // A regular file in the middle of the path makes creating the directory fail for every user,
    // including root, which would ignore permission bits.
    const auto blocked = dir / "file";
    std::ofstream(blocked) << "x";
    LevelManager::destroyInstance();
    LevelManager::prepare(fixtureCatalogue(), std::make_shared<engine::PersistentStore>(blocked / "sub"));
    auto& lm = LevelManager::instance();
    EXPECT_TRUE(engine::Log::contains("Could not write the progress record to disk"));
    lm.finishLevel(0, 2);
    EXPECT_EQ(lm.getLevelScore(0), 2);
}

TEST_F(LevelManagerTest, DamagedRecordsKeepWhatIsValidAndLogWhatIsDropped) {
    // Each case gives a record and the state expected after repair. Numbers past a limit are
    // brought to it: with 30 levels, 40 and 99 both become 29, a current level 5 with frontier 2
    // becomes 2, and xp 9 becomes 4. Values of a wrong type, negative or too large for an int
    // become 0; simply narrowing 18446744073709551615 would give -1. A bad level result turns into
    // null instead of being removed, so the score 3 stays at index 7.
    const struct {
        const char* what;
        const char* record;
        json levels;
        int currentLevel, lastUnlockedLevel, xp;
        json tutorials;  // null: absent
        // Part of one expected log line. Several values may be repaired in a case, but only this
        // one is looked for.
        const char* logged;
    } cases[] = {
        {"wrong types", R"({"levels": {"0": 3}, "currentLevel": "2", "lastUnlockedLevel": 2.5, "xp": true})",
         json::array(), 0, 0, 0, nullptr, "\"levels\" is not an array"},
        {"negative levels", R"({"levels": [], "currentLevel": -3, "lastUnlockedLevel": -1, "xp": 1})",
         json::array(), 0, 0, 1, nullptr, "lastUnlockedLevel -1"},
        {"index past the catalogue",
         R"({"levels": [], "currentLevel": 40, "lastUnlockedLevel": 99, "xp": 0})", json::array(),
         NUM_LEVELS - 1, NUM_LEVELS - 1, 0, nullptr, "past the catalogue"},
        {"current beyond unlocked", R"({"levels": [], "currentLevel": 5, "lastUnlockedLevel": 2, "xp": 0})",
         json::array(), 2, 2, 0, nullptr, "beyond the unlocked levels"},
        {"xp above 4", R"({"levels": [], "currentLevel": 0, "lastUnlockedLevel": 0, "xp": 9})", json::array(),
         0, 0, 4, nullptr, "xp 9 above 4"},
        {"bad level results",
         R"({"levels": [{"score": 2}, {"score": 5}, "x", null, {"score": -1}, {"stars": 1}, {"score": 1.5}, {"score": 3}],
             "currentLevel": 1, "lastUnlockedLevel": 8, "xp": 2})",
         json::parse(R"([{"score": 2}, null, null, null, null, null, null, {"score": 3}])"), 1, 8, 2, nullptr,
         "level 1 result"},
        {"bad tutorials", R"({"levels": [], "currentLevel": 0, "lastUnlockedLevel": 0, "xp": 0,
                              "tutorials": ["DragLevelTuto", 7, null, "QuizzLevelTuto"]})",
         json::array(), 0, 0, 0, json::array({"DragLevelTuto", "QuizzLevelTuto"}), "tutorial 7"},
        {"tutorials not a list",
         R"({"levels": [], "currentLevel": 0, "lastUnlockedLevel": 0, "xp": 0, "tutorials": "x"})",
         json::array(), 0, 0, 0, nullptr, "\"tutorials\" is not an array"},
        {"fields missing", R"({"levels": [{"score": 1}]})", json::parse(R"([{"score": 1}])"), 0, 0, 0,
         nullptr, "currentLevel absent"},
        {"huge numbers",
         R"({"levels": [], "currentLevel": 1e300, "lastUnlockedLevel": 18446744073709551615, "xp": -9223372036854775808})",
         json::array(), 0, 0, 0, nullptr, "lastUnlockedLevel 18446744073709551615"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelManager::destroyInstance();
        std::filesystem::remove_all(dir);
        engine::Log::clear();
        // The record has to be in place before open(), after the directory and the log of the
        // previous case are gone.
        writeRecord(c.record);
        auto& lm = open();
        EXPECT_EQ(lm.progress()["levels"], c.levels);
        EXPECT_EQ(lm.currentLevel(), c.currentLevel);
        EXPECT_EQ(lm.lastUnlockedLevel(), c.lastUnlockedLevel);
        EXPECT_EQ(lm.playerXP(), c.xp);
        // A null expectation means that the key must be missing altogether, not that it is an
        // empty list.
        if (c.tutorials.is_null())
            EXPECT_FALSE(lm.progress().contains("tutorials"));
        else
            EXPECT_EQ(lm.progress()["tutorials"], c.tutorials);
        EXPECT_TRUE(engine::Log::contains(c.logged)) << "expected a log line with: " << c.logged;
        // The repaired record is what the next run reads, and the game goes on with it.
        EXPECT_EQ(onDisk(), lm.progress());
        lm.finishLevel(lm.lastUnlockedLevel(), 1);
        // A score of -1 would show that the repaired current level lies outside the catalogue.
        EXPECT_GE(lm.getLevelScore(lm.currentLevel()), 0);
    }
}

TEST_F(LevelManagerTest, ARecordWithValuesTheGameCannotUseStartsFromAWholeLastGoodCopy) {
    // A state that agrees with itself: two finished levels, frontier 2 and the xp step of level 1.
    // It passes all the checks, so it can be compared whole with what the manager takes from the
    // copy.
    const json saved = {{"levels", {{{"score", 3}}, {{"score", 1}}}},
                        {"currentLevel", 2},
                        {"lastUnlockedLevel", 2},
                        {"xp", 1},
                        {"tutorials", {"QuizzLevelTuto"}}};
    const auto copyFile = [this] {
        return engine::PersistentStore(dir).lastGoodFileFor(LevelManager::LEVELS_SHARED_OBJECT);
    };
    const struct {
        const char* what;
        // The copy is taken as a whole or not at all. If it fails too, the manager goes back to
        // the record and keeps its valid values.
        std::string copy;  // the last-good copy beside the record
        bool used;
    } cases[] = {
        {"a whole copy", saved.dump(), true},
        {"a copy that fails the checks too",
         R"({"levels": [], "currentLevel": 0, "lastUnlockedLevel": "x", "xp": 0})", false},
        {"a damaged copy", "{\"levels\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelManager::destroyInstance();
        std::filesystem::remove_all(dir);
        engine::Log::clear();
        // Well-formed JSON with wrong types in three fields. Only xp is usable, which lets the
        // cases without a good copy show that it survives.
        writeRecord(R"({"levels": "three", "currentLevel": "2", "lastUnlockedLevel": [2], "xp": 1})");
        // Comes after writeRecord, which creates the directory this stream needs.
        std::ofstream(copyFile()) << c.copy;
        auto& lm = open();
        if (c.used) {
            EXPECT_EQ(lm.progress(), saved);
            EXPECT_TRUE(engine::Log::contains("it starts from its last-good copy"));
        } else {
            EXPECT_EQ(lm.lastUnlockedLevel(), 0);
            EXPECT_EQ(lm.playerXP(), 1);  // the valid value of the record is kept
            EXPECT_TRUE(engine::Log::contains("they are reset"));
        }
        EXPECT_TRUE(engine::Log::contains(recordFile().string())) << "no line names the record";
        EXPECT_EQ(onDisk(), lm.progress());
    }
}

TEST_F(LevelManagerTest, AnUnreadableRecordIsSetAsideAndTheGameStarts) {
    // Cut off in the middle of an object and without a last-good copy beside it, so the start
    // falls back to the defaults and the text is kept under another name.
    writeRecord("{\"levels\": [ {\"score\": 3");
    auto& lm = open();
    EXPECT_EQ(lm.currentLevel(), 0);
    EXPECT_TRUE(std::filesystem::exists(recordFile().string() + ".corrupt"));
    EXPECT_EQ(onDisk()["lastUnlockedLevel"], 0);
}

// The progress of a child who finished levels 0 to 2 (xp 1 after level 1) and the drag tutorial.
void playThreeLevels(LevelManager& lm) {
    // The scores 3, 2 and 1, the resulting frontier 3 and the completed tutorial are what the
    // tests below expect to find again.
    lm.finishLevel(0, 3);
    lm.finishLevel(1, 2);
    lm.finishLevel(2, 1);
    lm.finishTutorial("DragLevelTuto");
}

TEST_F(LevelManagerTest, ARecordThatExistsButCannotBeReadIsNeverSavedOver) {
    const struct {
        const char* what;
        // Puts something other than a regular file at the record's path. Opening a FIFO for
        // reading can block until a writer comes, /dev/zero has no end, and a directory with
        // content cannot be replaced by renaming a file over it.
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a device", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LevelManager::destroyInstance();
        // Removes the symbolic link of the device case itself, not the device it points to.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        c.make(recordFile());
        // Looks at the entry without following links, so the device case reads as a symbolic link.
        // A save that renamed a regular file over it would change the type.
        const auto before = std::filesystem::symlink_status(recordFile()).type();
        engine::Log::clear();
        playThreeLevels(open());
        EXPECT_TRUE(engine::Log::contains(recordFile().string() + " cannot be read"));
        EXPECT_EQ(std::filesystem::symlink_status(recordFile()).type(), before) << "saved over";
        // The next run goes on from this run's progress, saved beside the record.
        auto& next = open();
        // The record's own path is still unreadable in this run, so these values can only come
        // from what the previous run saved beside it.
        EXPECT_EQ(next.lastUnlockedLevel(), 3);
        EXPECT_EQ(next.getLevelScore(0), 3);
        EXPECT_FALSE(next.isTutorialAvailable("DragLevelTuto"));
    }
}

TEST_F(LevelManagerTest, OneBadValueDoesNotThrowAwayTheProgress) {
    const struct {
        const char* what;
        // A replacement in the saved text, not in parsed JSON, because none of the three results
        // could be written by a normal save.
        std::string from, to;
        // What the tolerant reading keeps when there is no last-good copy.
        int xpWithoutCopy;
        // Whether the levels with the frontier, and the completed tutorial, survive without a
        // copy. The loss stays within the damaged value: the bad byte costs only the tutorial, the
        // other two cases only xp.
        bool restWithoutCopy, tutorialWithoutCopy;
    } cases[] = {
        {"an invalid UTF-8 byte", "DragLevelTuto", "Drag\xFFLevelTuto", 1, true, false},
        {"a number out of range", "\"xp\": 1", "\"xp\": 1e400", 0, true, true},
        // Read whole, then logging the record as the manager opens it would overflow the stack.
        {"60,000 nested brackets", "\"xp\": 1",
         "\"xp\": " + std::string(60000, '[') + std::string(60000, ']'), 0, true, true},
    };
    for (bool withCopy : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withCopy ? "" : ", no last-good copy"));
            LevelManager::destroyInstance();
            std::filesystem::remove_all(dir);
            // A real run writes both the record and its last-good copy, so the test damages files
            // of the true format.
            playThreeLevels(open());
            LevelManager::destroyInstance();
            std::stringstream text;
            // Copies the raw bytes, since the set-aside file is compared with them exactly at the
            // end.
            text << std::ifstream(recordFile()).rdbuf();
            std::string damaged = text.str();
            // Stops here if the saved format no longer contains the text to replace. The
            // replacement would otherwise throw on a position that was not found.
            ASSERT_NE(damaged.find(c.from), std::string::npos) << damaged;
            damaged.replace(damaged.find(c.from), c.from.size(), c.to);
            writeRecord(damaged);
            // Leaves only the tolerant reading of the damaged record itself.
            if (!withCopy) std::filesystem::remove(recordFile().string() + ".last-good");

            auto& lm = open();
            const bool rest = withCopy || c.restWithoutCopy;
            EXPECT_EQ(lm.playerXP(), withCopy ? 1 : c.xpWithoutCopy);
            EXPECT_EQ(lm.lastUnlockedLevel(), rest ? 3 : 0);
            EXPECT_EQ(lm.getLevelScore(1), rest ? 2 : 0);
            // Available means not completed. For the bad byte without a copy both operands are
            // false, so the tutorial is offered again; in the other cases it stays completed.
            EXPECT_EQ(lm.isTutorialAvailable("DragLevelTuto"), !(withCopy || c.tutorialWithoutCopy));
            std::stringstream aside;
            aside << std::ifstream(recordFile().string() + ".corrupt").rdbuf();
            EXPECT_EQ(aside.str(), damaged) << "the damaged record was not kept";
            EXPECT_EQ(onDisk(), lm.progress());
        }
    }
}

TEST_F(LevelManagerTest, WithoutACatalogueProgressIsKeptNotTrimmed) {
    writeRecord(R"({"levels": [{"score": 3}], "currentLevel": 12, "lastUnlockedLevel": 20, "xp": 2})");
    // An empty object has no "levels" key, so the manager knows of 0 levels. Limiting the progress
    // to that count would wipe out a frontier of 20, so the limit is not applied.
    auto& lm = open({}, json::object());
    EXPECT_TRUE(engine::Log::contains("no level catalogue"));
    EXPECT_EQ(lm.numLevels(), 0);
    EXPECT_EQ(onDisk()["lastUnlockedLevel"], 20);
    EXPECT_EQ(onDisk()["levels"], json::parse(R"([{"score": 3}])"));
    // The stored progress is kept, but no index is playable while there are no levels, not even 0.
    EXPECT_FALSE(lm.setCurrentLevel(0));
}

}  // namespace
