#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"

namespace fs = std::filesystem;
using engine::FlushStatus;
using engine::PersistentStore;

namespace {

class PersistentStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("mundora-store-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeFile(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    fs::path _dir;
};

TEST_F(PersistentStoreTest, RecordRoundTripsThroughANewStore) {
    {
        PersistentStore store(_dir);
        auto& rec = store.getLocal("com.example.LEVELS_SHARED_OBJECT");
        EXPECT_TRUE(rec.data().empty());
        rec.data()["currentLevel"] = 3;
        rec.data()["levels"] = nlohmann::json::array({nlohmann::json{{"score", 2}}});
        EXPECT_EQ(rec.flush().status, FlushStatus::Written);
        EXPECT_EQ(&store.getLocal("com.example.LEVELS_SHARED_OBJECT"), &rec);
    }
    PersistentStore again(_dir);
    auto& rec = again.getLocal("com.example.LEVELS_SHARED_OBJECT");
    EXPECT_EQ(rec.data()["currentLevel"], 3);
    EXPECT_EQ(rec.data()["levels"][0]["score"], 2);
    EXPECT_TRUE(fs::exists(_dir / "com.example.LEVELS_SHARED_OBJECT.json"));
}

TEST_F(PersistentStoreTest, CrashBetweenWriteAndRenameKeepsTheOldRecord) {
    {
        PersistentStore store(_dir);
        store.getLocal("progress").data()["xp"] = 1;
        ASSERT_EQ(store.getLocal("progress").flush().status, FlushStatus::Written);
    }
    // A child process dies right after the new data is synced to the temporary file.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PersistentStore store(_dir, {.beforeRename = [] { ::_exit(0); }});
        store.getLocal("progress").data()["xp"] = 2;
        store.getLocal("progress").flush();
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the crash seam did not run";

    PersistentStore store(_dir);
    EXPECT_EQ(store.getLocal("progress").data()["xp"], 1);
    // The next write goes through despite the leftover temporary file.
    store.getLocal("progress").data()["xp"] = 3;
    EXPECT_EQ(store.getLocal("progress").flush().status, FlushStatus::Written);
    PersistentStore reread(_dir);
    EXPECT_EQ(reread.getLocal("progress").data()["xp"], 3);
}

TEST_F(PersistentStoreTest, CorruptRecordIsSetAsideAndStartsEmpty) {
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {{"truncated", "{\"xp\": 1, \"lev"}, {"not an object", "[1, 2, 3]"}, {"empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(_dir);
        PersistentStore probe(_dir);
        const auto file = probe.fileFor("ACHIEVEMENTS_SHARED_OBJECT");
        writeFile(file, c.text);

        engine::Log::clear();
        PersistentStore store(_dir);
        auto& rec = store.getLocal("ACHIEVEMENTS_SHARED_OBJECT");
        EXPECT_TRUE(engine::Log::contains("is corrupt")) << "not logged";
        EXPECT_TRUE(engine::Log::contains(file.string())) << "log does not name the file";
        EXPECT_TRUE(rec.data().is_object());
        EXPECT_TRUE(rec.data().empty());
        EXPECT_FALSE(fs::exists(file));
        auto aside = file;
        aside += ".corrupt";
        EXPECT_EQ(read(aside), c.text);

        rec.data()["unlockedAchievements"] = nlohmann::json::array();
        EXPECT_EQ(rec.flush().status, FlushStatus::Written);
    }
    // A second corruption does not overwrite the first one set aside.
    PersistentStore probe(_dir);
    writeFile(probe.fileFor("ACHIEVEMENTS_SHARED_OBJECT"), "{{");
    PersistentStore store(_dir);
    store.getLocal("ACHIEVEMENTS_SHARED_OBJECT");
    auto second = probe.fileFor("ACHIEVEMENTS_SHARED_OBJECT");
    second += ".corrupt-2";
    EXPECT_EQ(read(second), "{{");
}

TEST_F(PersistentStoreTest, NamesNeverLeaveTheDataDirectory) {
    const std::string names[] = {"../escape",
                                 "..",
                                 ".",
                                 "/etc/passwd",
                                 "a/../../b",
                                 "sub/dir",
                                 "back\\slash",
                                 std::string("nul\0byte", 8),
                                 "%2E%2E",
                                 "..%2F",
                                 std::string(400, 'x'),
                                 std::string(400, 'x') + "y",
                                 "\xE4\xB8\xAD\xE6\x96\x87"};
    PersistentStore store(_dir);
    std::set<fs::path> files;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto file = store.fileFor(name);
        EXPECT_EQ(file.parent_path(), _dir);
        EXPECT_LE(file.filename().string().size(), 255u);
        EXPECT_NE(file.filename().string()[0], '.');
        EXPECT_TRUE(files.insert(file).second) << "two names share a file";
        auto& rec = store.getLocal(name);
        rec.data()["name"] = "v";
        ASSERT_EQ(rec.flush().status, FlushStatus::Written);
    }
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(_dir)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        if (entry.path().extension() == ".json") ++count;  // the others are the last-good copies
    }
    EXPECT_EQ(count, std::size(names));
    EXPECT_THROW(store.getLocal(""), std::invalid_argument);
}

TEST_F(PersistentStoreTest, PendingFlushReportsTheUsersAnswer) {
    PersistentStore store(_dir, {.askPermission = true});
    auto& rec = store.getLocal("progress");
    std::vector<bool> heard;
    rec.setStatusListener([&](bool written) { heard.push_back(written); });

    rec.data()["xp"] = 1;
    EXPECT_EQ(rec.flush().status, FlushStatus::Pending);
    store.answerPermission(false);
    EXPECT_FALSE(fs::exists(store.fileFor("progress")));

    rec.data()["xp"] = 2;
    EXPECT_EQ(rec.flush().status, FlushStatus::Pending);
    EXPECT_EQ(rec.flush().status, FlushStatus::Pending);  // asked twice, answered once
    store.answerPermission(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    PersistentStore reread(_dir);
    EXPECT_EQ(reread.getLocal("progress").data()["xp"], 2);
}

TEST_F(PersistentStoreTest, UnwritableDirectoryIsAnErrorNotACrash) {
    writeFile(_dir / "file", "x");
    PersistentStore store(_dir / "file" / "inside");
    auto& rec = store.getLocal("progress");
    rec.data()["xp"] = 1;
    auto result = rec.flush();
    EXPECT_EQ(result.status, FlushStatus::Error);
    EXPECT_NE(result.error.find((_dir / "file").string()), std::string::npos) << result.error;
}

TEST_F(PersistentStoreTest, InvalidUtf8IsWrittenReplacedNotThrown) {
    PersistentStore store(_dir);
    auto& rec = store.getLocal("progress");
    rec.data()["tutorials"] = nlohmann::json::array({std::string("Drag\xFFTuto")});
    EXPECT_EQ(rec.flush().status, FlushStatus::Written);
    PersistentStore reread(_dir);
    EXPECT_EQ(reread.getLocal("progress").data()["tutorials"][0], "Drag\xEF\xBF\xBDTuto");
}

TEST_F(PersistentStoreTest, ClearRemovesTheFile) {
    PersistentStore store(_dir);
    auto& rec = store.getLocal("progress");
    rec.data()["xp"] = 4;
    rec.flush();
    rec.clear();
    EXPECT_TRUE(rec.data().empty());
    EXPECT_FALSE(fs::exists(store.fileFor("progress")));
}

}  // namespace
