// The progress and achievements records damaged, replaced or out of reach, each row a run of the real
// game binary on a data directory of its own: the game says what it found in one log line, starts
// fresh or from a repaired record (from the last-good copy when there is a valid one), keeps the
// damaged bytes, and goes on to the world map; a save that cannot be written is logged and never
// reported as done. Rows that need permissions to bind run the game as nobody when the test is root.
#include "GameProcess.h"

#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* const PROGRESS = "com.vedizuvav.zedidod.mundora.game.levels.LevelManager.LEVELS_SHARED_OBJECT";
const char* const ACHIEVEMENTS = "ACHIEVEMENTS_SHARED_OBJECT";

const json SAVED_PROGRESS = {{"levels", {{{"score", 3}}, {{"score", 2}}}},
                             {"currentLevel", 2},
                             {"lastUnlockedLevel", 2},
                             {"xp", 1},
                             {"tutorials", {"QuizzLevelTuto"}}};
const json SAVED_ACHIEVEMENTS = {{"unlockedAchievements", {"minigame_baseball_finished"}}};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}
json parsed(const fs::path& p) {
    return json::parse(readAll(p), nullptr, false);
}
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

enum class Copy { None, Valid };

/// What a row puts in the data directory's place, how the game is run, and what it must show.
struct Row {
    const char* name;
    bool achievements = false;  ///< the row damages the achievements record, else the progress record
    /// The bytes of the damaged record from the saved one's text (unused when `place` is set).
    std::function<std::string(const std::string&)> damage = {};
    /// Makes the record's file in place of writing bytes (a directory, an unreadable file...).
    std::function<void(const fs::path& file, const std::string& saved)> place = {};
    /// A log line part the run must print.
    const char* said = "";
    /// The progress the game shows without a last-good copy (checked key by key, for the progress rows).
    json fresh = json::object();
    bool unprivileged = false;  ///< run as nobody, the data directory left to root
    bool readOnlyDir = false;   ///< nobody may not write in the data directory
    long long fileSizeLimit = -1;
    bool setAside = true;     ///< the damaged bytes are kept beside the record under ".corrupt"
    bool writesFail = false;  ///< no save can reach the disk: logged as an error, never as done
    bool keepsFile = false;   ///< the record's file itself is left exactly as it was
    /// The next run, free of the row's limits, shows the same progress (false: it may read more, as
    /// its user can read what this run's could not).
    bool sameNextRun = true;
    bool namesFile = true;  ///< a line names the record's file (a whole record is not spoken of)
    std::vector<std::string> arguments = {};
};

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}
std::string binaryNoise(const std::string&) {
    std::string bytes;
    unsigned v = 12345;
    for (int i = 0; i < 4096; ++i) {
        v = v * 1103515245u + 12345u;
        bytes += static_cast<char>(v >> 16);
    }
    return bytes;
}
// An achievement's name with a byte that is no UTF-8.
std::string invalidUtf8InAName(const std::string& saved) {
    return replaced(saved, "baseball", std::string("base\xC0") + "ball");
}
std::string fiftyMegabytes(const std::string& saved) {
    return replaced(saved, "{", "{" + std::string(std::size_t{50} << 20, ' '));
}

std::vector<Row> rows() {
    const json fresh = {{"currentLevel", 0}, {"lastUnlockedLevel", 0}, {"xp", 0}};
    json withoutXp = SAVED_PROGRESS;
    withoutXp["xp"] = 0;
    json replacedTuto = SAVED_PROGRESS;
    replacedTuto["tutorials"] = {"Quizz\xEF\xBF\xBDLevelTuto"};
    std::vector<Row> r;
    // The progress record.
    r.push_back({.name = "ProgressEmpty",
                 .damage = [](const std::string&) { return std::string(); },
                 .said = "is corrupt",
                 .fresh = fresh});
    r.push_back({.name = "ProgressBinary", .damage = binaryNoise, .said = "is corrupt", .fresh = fresh});
    r.push_back({.name = "ProgressTruncated",
                 .damage = [](const std::string& s) { return s.substr(0, s.size() / 2); },
                 .said = "is corrupt",
                 .fresh = fresh});
    r.push_back(
        {.name = "ProgressFiftyMegabytes", .damage = fiftyMegabytes, .said = "is corrupt", .fresh = fresh});
    r.push_back(
        {.name = "ProgressNestedBrackets",
         .damage = [](const std::string& s) { return replaced(s, "\"xp\":1", "\"xp\":" + nested(100000)); },
         .said = "is corrupt",
         .fresh = withoutXp});
    r.push_back({.name = "ProgressWrongTypes",
                 .damage =
                     [](const std::string&) {
                         return std::string(
                             R"({"levels": "three", "currentLevel": "2", "lastUnlockedLevel": [2],)"
                             R"( "xp": {"v": 1}, "tutorials": 7})");
                     },
                 .said = "LevelManager: progress record: ",
                 .fresh = fresh,
                 .setAside = false});
    r.push_back({.name = "ProgressHugeAndNegativeNumbers",
                 .damage =
                     [](const std::string&) {
                         return std::string(
                             R"({"levels": [{"score": -1}, {"score": 1e300}], "currentLevel": -5,)"
                             R"( "lastUnlockedLevel": 99999999999999999999999, "xp": -2147483649})");
                     },
                 .said = "LevelManager: progress record: ",
                 .fresh = fresh,
                 .setAside = false});
    r.push_back({.name = "ProgressNumberOutOfRange",
                 .damage = [](const std::string& s) { return replaced(s, "\"xp\":1", "\"xp\":1e400"); },
                 .said = "is corrupt",
                 .fresh = withoutXp});
    r.push_back(
        {.name = "ProgressInvalidUtf8",
         .damage = [](const std::string& s) { return replaced(s, "QuizzLevelTuto", "Quizz\xFFLevelTuto"); },
         .said = "is corrupt",
         .fresh = replacedTuto});
    r.push_back({.name = "ProgressDirectoryInItsPlace",
                 .place = [](const fs::path& f, const std::string&) { fs::create_directories(f / "inside"); },
                 .said = "cannot be read (not a regular file)",
                 .fresh = fresh,
                 .setAside = false,
                 .keepsFile = true});
    r.push_back({.name = "ProgressUnreadable",
                 .place =
                     [](const fs::path& f, const std::string& saved) {
                         writeAll(f, saved);
                         fs::permissions(f, fs::perms::owner_write);
                     },
                 .said = "cannot be read (Permission denied)",
                 .fresh = fresh,
                 .unprivileged = true,
                 .setAside = false,
                 .keepsFile = true,
                 .sameNextRun = false});
    // A read-only data directory: the records read well, entering a level saves, and that fails.
    r.push_back({.name = "ProgressReadOnlyDirectory",
                 .damage = [](const std::string& s) { return s; },
                 .said = "Could not write the progress record to disk: cannot create",
                 .fresh = SAVED_PROGRESS,
                 .unprivileged = true,
                 .readOnlyDir = true,
                 .setAside = false,
                 .writesFail = true,
                 .keepsFile = true,
                 .arguments = {"--level", "0"}});
    // ... and a damaged record there cannot be set aside: it is read as far as it goes, never written over.
    r.push_back({.name = "ProgressDamagedInAReadOnlyDirectory",
                 .damage = [](const std::string& s) { return replaced(s, "\"xp\":1", "\"xp\":1e400"); },
                 .said = "moved aside to nowhere",
                 .fresh = withoutXp,
                 .unprivileged = true,
                 .readOnlyDir = true,
                 .setAside = false,
                 .writesFail = true,
                 .keepsFile = true});
    // A full disk: no write gets a byte through.
    r.push_back({.name = "ProgressFullDisk",
                 .damage = [](const std::string& s) { return s; },
                 .said = "Could not write the progress record to disk: cannot write",
                 .fresh = SAVED_PROGRESS,
                 .fileSizeLimit = 0,
                 .setAside = false,
                 .writesFail = true,
                 .keepsFile = true,
                 .arguments = {"--level", "0"}});
    // A disk that fills in the middle of a write: the first bytes go through, then no more.
    r.push_back({.name = "ProgressDiskFillsDuringTheWrite",
                 .damage = [](const std::string& s) { return s; },
                 .said = "Could not write the progress record to disk: cannot write",
                 .fresh = SAVED_PROGRESS,
                 .fileSizeLimit = 64,
                 .setAside = false,
                 .writesFail = true,
                 .keepsFile = true,
                 .arguments = {"--level", "0"}});
    // A record just under the size cap, whole: the game's own save of it must stay readable.
    r.push_back({.name = "ProgressJustUnderTheSizeCap",
                 .damage =
                     [](const std::string& s) {
                         std::string padding = "[null";
                         for (int i = 0; i < 790000; ++i) padding += ",null";
                         return replaced(s, "{", "{\"padding\":" + padding + "],");
                     },
                 .said = "Value flushed to disk.",
                 .fresh = SAVED_PROGRESS,
                 .setAside = false,
                 .namesFile = false,
                 .arguments = {"--level", "0"}});
    // ... and what is recovered of a damaged record cannot be written: the damaged file stays the record.
    r.push_back({.name = "ProgressFullDiskDamaged",
                 .damage = [](const std::string& s) { return replaced(s, "\"xp\":1", "\"xp\":1e400"); },
                 .said = "the damaged file is put back",
                 .fresh = withoutXp,
                 .fileSizeLimit = 0,
                 .setAside = false,
                 .writesFail = true,
                 .keepsFile = true});

    // The achievements record.
    const auto a = [&r](Row row) {
        row.achievements = true;
        r.push_back(std::move(row));
    };
    a({.name = "AchievementsEmpty",
       .damage = [](const std::string&) { return std::string(); },
       .said = "is corrupt"});
    a({.name = "AchievementsBinary", .damage = binaryNoise, .said = "is corrupt"});
    a({.name = "AchievementsTruncated",
       .damage = [](const std::string& s) { return s.substr(0, s.size() - 3); },
       .said = "is corrupt"});
    a({.name = "AchievementsFiftyMegabytes", .damage = fiftyMegabytes, .said = "is corrupt"});
    a({.name = "AchievementsNestedBrackets",
       .damage = [](const std::string& s) { return replaced(s, "{", "{\"x\":" + nested(100000) + ","); },
       .said = "is corrupt"});
    a({.name = "AchievementsWrongTypes",
       .damage = [](const std::string&) { return std::string(R"({"unlockedAchievements": "all"})"); },
       .said = "unlockedAchievements is not a list",
       .setAside = false});
    a({.name = "AchievementsHugeAndNegativeNumbers",
       .damage =
           [](const std::string&) {
               return std::string(R"({"unlockedAchievements": [1e300, -1, 99999999999999999999999]})");
           },
       .said = "AchievementsManager",
       .setAside = false});
    a({.name = "AchievementsInvalidUtf8", .damage = invalidUtf8InAName, .said = "is corrupt"});
    a({.name = "AchievementsDirectoryInItsPlace",
       .place = [](const fs::path& f, const std::string&) { fs::create_directories(f / "inside"); },
       .said = "cannot be read (not a regular file)",
       .setAside = false,
       .keepsFile = true});
    a({.name = "AchievementsUnreadable",
       .place =
           [](const fs::path& f, const std::string& saved) {
               writeAll(f, saved);
               fs::permissions(f, fs::perms::owner_write);
           },
       .said = "cannot be read (Permission denied)",
       .unprivileged = true,
       .setAside = false,
       .keepsFile = true});
    a({.name = "AchievementsDamagedInAReadOnlyDirectory",
       .damage = invalidUtf8InAName,
       .said = "moved aside to nowhere",
       .unprivileged = true,
       .readOnlyDir = true,
       .setAside = false,
       .writesFail = true,
       .keepsFile = true});
    a({.name = "AchievementsFullDiskDamaged",
       .damage = invalidUtf8InAName,
       .said = "the damaged file is put back",
       .fileSizeLimit = 0,
       .setAside = false,
       .writesFail = true,
       .keepsFile = true});
    return r;
}

struct Case {
    Row row;
    Copy copy;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Row& row : rows())
        for (Copy copy : {Copy::None, Copy::Valid}) out.push_back({row, copy});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.row.name) + (info.param.copy == Copy::Valid ? "_WithLastGoodCopy" : "");
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << caseName({c, 0});
}

class DamagedRecordsTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        _root = fs::path(::testing::TempDir()) /
                ("mundora-faults-" + std::to_string(static_cast<long>(::getpid())) + "-" +
                 caseName({GetParam(), 0}));
        fs::remove_all(_root);
        fs::create_directories(_root / "data");
        fs::permissions(_root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(data(), fs::perms::owner_all, ec);
        fs::remove_all(_root, ec);
    }
    fs::path data() const { return _root / "data"; }

    /// Hands the data directory (and everything in it but the damaged record) to the child's user.
    void giveToChild(const fs::path& record, bool keepDirectory) {
        if (::geteuid() != 0) {
            if (keepDirectory) fs::permissions(data(), fs::perms::owner_read | fs::perms::owner_exec);
            return;
        }
        for (const auto& entry : fs::directory_iterator(data())) {
            if (entry.path() != record) {
                ASSERT_EQ(::lchown(entry.path().c_str(), NOBODY, NOBODY), 0);
            }
        }
        if (!keepDirectory) {
            ASSERT_EQ(::chown(data().c_str(), NOBODY, NOBODY), 0);
        }
    }

    fs::path _root;
};

TEST_P(DamagedRecordsTest, TheGameSaysWhatItFoundAndStartsFreshOrRepaired) {
    const Row& row = GetParam().row;
    const bool withCopy = GetParam().copy == Copy::Valid;
    engine::PersistentStore paths(data());
    const std::string name = row.achievements ? ACHIEVEMENTS : PROGRESS;
    const fs::path file = paths.fileFor(name), copy = paths.lastGoodFileFor(name);
    const json saved = row.achievements ? SAVED_ACHIEVEMENTS : SAVED_PROGRESS;

    // The other record is whole, so only the row's damage is spoken of.
    const std::string other = row.achievements ? PROGRESS : ACHIEVEMENTS;
    writeAll(paths.fileFor(other), (row.achievements ? SAVED_PROGRESS : SAVED_ACHIEVEMENTS).dump());
    std::string damaged;
    if (row.place) {
        row.place(file, saved.dump());
    } else {
        damaged = row.damage(saved.dump());
        writeAll(file, damaged);
    }
    if (withCopy) writeAll(copy, saved.dump());
    const GameProcessOptions options{.unprivileged = row.unprivileged, .fileSizeLimit = row.fileSizeLimit};
    if (row.unprivileged) {
        if (::geteuid() == 0)
            giveToChild(file, row.readOnlyDir);
        else if (row.readOnlyDir)
            fs::permissions(data(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    const bool levelRun = !row.arguments.empty();
    std::vector<std::string> arguments = {"--data-dir", data().string()};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const std::string script = levelRun ? "wait-for screen screenGame 60\nwait 2\ndump state\nquit\n"
                                        : "wait-for screen screenTitle 60\ntap-object playButton\n"
                                          "wait-for screen screenWorldMap 60\nwait 1\ndump state\nquit\n";

    const GameRun run = runGame(fs::path(MUNDORA_BUILD_DIR) / "mundora", arguments, script, options);
    const std::string log = run.err;
    ASSERT_TRUE(run.started);
    if (run.exitCode == CANNOT_DROP_PRIVILEGES && runsAsAnotherUser(options))
        GTEST_SKIP()
            << "this root process may not become nobody (no setuid here): the row needs another user";
    ASSERT_FALSE(run.hung) << "the game hung; its log ends:\n"
                           << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_EQ(run.exitCode, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error:"), std::string::npos) << log;
    EXPECT_NE(log.find(row.said), std::string::npos) << "no line says \"" << row.said << "\":\n" << log;
    if (!row.place && row.namesFile) {
        EXPECT_NE(log.find(file.string()), std::string::npos) << "no line names " << file;
    }
    if (row.writesFail) {
        EXPECT_EQ(log.find("Value flushed to disk."), std::string::npos) << "a failed save reported as done";
        const bool logged = log.find("Could not write") != std::string::npos ||
                            log.find("PersistentStore: cannot ") != std::string::npos;
        EXPECT_TRUE(logged) << "a failed save not logged:\n" << log;
    }

    // What the game shows: the dump's progress.
    std::istringstream lines(run.out);
    json state;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') state = json::parse(line, nullptr, false);
    ASSERT_TRUE(state.is_object()) << "no state dumped:\n" << run.out;
    json progress = state["progress"];
    ASSERT_TRUE(progress.is_object()) << state.dump();
    const json expected = row.achievements ? SAVED_PROGRESS : withCopy ? saved : row.fresh;
    for (const auto& [key, value] : expected.items()) {
        // Entering a level makes it the current one, saved or not.
        if (levelRun && key == "currentLevel") continue;
        EXPECT_EQ(progress[key], value) << "progress." << key << " in " << progress.dump();
    }

    // What is on disk now.
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_all, ec);
    fs::permissions(data(), fs::perms::owner_all, ec);
    auto aside = file;
    aside += ".corrupt";
    if (row.setAside) {
        EXPECT_EQ(readAll(aside), damaged) << "the damaged bytes were not kept";
    } else {
        EXPECT_FALSE(fs::exists(aside));
    }
    if (row.keepsFile) {
        if (row.place) {
            if (fs::is_directory(file)) {
                EXPECT_TRUE(fs::exists(file / "inside"));
            } else {
                EXPECT_EQ(readAll(file), saved.dump()) << "the record that could not be read was changed";
            }
        } else {
            EXPECT_EQ(readAll(file), damaged) << "the record was changed";
        }
    } else if (!row.writesFail && (!row.achievements || withCopy)) {
        // Whatever the game started from is on disk, so the next run starts from it too (an
        // achievements record that starts empty is written at the first achievement).
        json now = parsed(file);
        ASSERT_TRUE(now.is_object()) << readAll(file);
        if (!row.achievements) {
            for (const auto& [key, value] : expected.items())
                if (!(levelRun && key == "currentLevel")) {
                    EXPECT_EQ(now[key], value) << "record key " << key;
                }
        } else if (withCopy) {
            EXPECT_EQ(now, SAVED_ACHIEVEMENTS);
        }
    }
    if (row.achievements && withCopy && !row.keepsFile && !row.writesFail) {
        EXPECT_EQ(parsed(file)["unlockedAchievements"], SAVED_ACHIEVEMENTS["unlockedAchievements"]);
    }

    // Nothing this run showed is lost: the next run, without the row's limits, starts from it.
    if (row.achievements || !row.sameNextRun) return;
    if (::geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(data()))
            EXPECT_EQ(::lchown(entry.path().c_str(), 0, 0), 0) << entry.path();
    }
    const GameRun next = runGame(fs::path(MUNDORA_BUILD_DIR) / "mundora", {"--data-dir", data().string()},
                                 "wait-for screen screenTitle 60\ndump state\nquit\n");
    ASSERT_FALSE(next.hung);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    std::istringstream nextLines(next.out);
    json nextState;
    for (std::string line; std::getline(nextLines, line);)
        if (!line.empty() && line[0] == '{') nextState = json::parse(line, nullptr, false);
    ASSERT_TRUE(nextState.is_object()) << next.out;
    for (const auto& [key, value] : expected.items())
        if (!(levelRun && !row.writesFail && key == "currentLevel")) {
            EXPECT_EQ(nextState["progress"][key], value)
                << "the next run's progress." << key << " in " << nextState["progress"].dump();
        }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedRecordsTest, ::testing::ValuesIn(cases()), caseName);

}  // namespace

namespace {

// The data directory itself out of reach: a file in its place, or a place under a file. The game
// starts fresh, says why each save fails, and goes on.
TEST(DataDirectoryTest, AFileInTheDataDirectorysPlaceGivesAFreshStartAndLoggedSaves) {
    const fs::path root = fs::path(::testing::TempDir()) /
                          ("mundora-faults-datadir-" + std::to_string(static_cast<long>(::getpid())));
    fs::remove_all(root);
    fs::create_directories(root);
    writeAll(root / "file", "not a directory");
    for (const fs::path& dir : {root / "file", root / "file" / "under"}) {
        SCOPED_TRACE(dir.string());
        const GameRun run = runGame(fs::path(MUNDORA_BUILD_DIR) / "mundora", {"--data-dir", dir.string()},
                                    "wait-for screen screenTitle 60\ntap-object playButton\n"
                                    "wait-for screen screenWorldMap 60\ndump state\nquit\n");
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("Could not write the progress record to disk"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Value flushed to disk."), std::string::npos);
        EXPECT_NE(run.out.find("\"lastUnlockedLevel\":0"), std::string::npos) << run.out;
        EXPECT_EQ(readAll(root / "file"), "not a directory");
    }
    fs::remove_all(root);
}

}  // namespace
