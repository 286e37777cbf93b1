/*
 * Tests that saved records outlast restarts, crashes, damaged or unreadable files and full disks,
 * and that record names stay inside the data directory. The fixture gives a test a directory path
 * of its own, and a restart is played by making a second PersistentStore on that path, so what it
 * sees has come through the disk. Damage is written straight into the paths that fileFor and
 * lastGoodFileFor return, before the store under test calls getLocal. The log is shared between
 * stores, which is why tests clear it just before the step whose messages they check.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"

namespace fs = std::filesystem;
using engine::FlushStatus;
using engine::PersistentStore;
using engine::PersistentStoreOptions;

namespace {

class PersistentStoreTest : public ::testing::Test {
protected:
    // Only works out the path and clears leftovers. The directory is not created, so a store may
    // start where nothing exists yet.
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
        // The inner scope ends this store before the next one opens, so the values checked below
        // come from disk.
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
        // The hook runs after the temporary file is written and before it takes the record's name.
        // Leaving with 0 there tells the parent that the hook was reached; a flush that returns
        // ends in 1. _exit skips destructors and exit handlers, as a crash would.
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
    // Still the 1 from the first store: the child's 2 got no further than the temporary file.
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
    // The last loop round left its .corrupt file behind, since the directory is emptied at the
    // start of a round and not at the end. This second damaged file must therefore take another
    // name, .corrupt-2.
    writeFile(probe.fileFor("ACHIEVEMENTS_SHARED_OBJECT"), "{{");
    PersistentStore store(_dir);
    store.getLocal("ACHIEVEMENTS_SHARED_OBJECT");
    auto second = probe.fileFor("ACHIEVEMENTS_SHARED_OBJECT");
    second += ".corrupt-2";
    EXPECT_EQ(read(second), "{{");
}

// An unreadable file may still hold good progress, so the store holds it: no rename, no overwrite,
// no delete. Saves must still succeed and be found by a later store, so they have to land
// somewhere other than the record's own file.
TEST_F(PersistentStoreTest, ARecordThatExistsButCannotBeReadIsNeverWrittenOver) {
    const nlohmann::json saved = {{"currentLevel", 7}, {"xp", 2}};
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> untouched;
    };
    const auto isFifo = [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); };
    const std::vector<Case> cases = {
        // A FIFO would block the start for ever, /dev/zero would be read until memory runs out.
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, isFifo},
        {"a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero"; }},
        {"a directory", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         [](const fs::path& p) { return fs::exists(p / "inside"); }},
        {"a link that loops (an error on opening)", [](const fs::path& p) { fs::create_symlink(p, p); },
         [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == p; }},
    };
    for (bool withCopy : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withCopy ? ", with a last-good copy" : ""));
            fs::remove_all(_dir);
            fs::create_directories(_dir);
            PersistentStore probe(_dir);
            const auto file = probe.fileFor("progress"), copy = probe.lastGoodFileFor("progress");
            c.make(file);
            if (withCopy) writeFile(copy, saved.dump());

            engine::Log::clear();
            {
                PersistentStore store(_dir);
                auto& rec = store.getLocal("progress");
                EXPECT_TRUE(rec.fileHeld());
                EXPECT_TRUE(engine::Log::contains(file.string() + " cannot be read")) << "not logged";
                EXPECT_EQ(rec.data(), withCopy ? saved : nlohmann::json::object());
                rec.data()["xp"] = 3;
                EXPECT_EQ(rec.flush().status, FlushStatus::Written);
                // Clearing drops the data but must leave a held file alone; the checks after this
                // block prove it.
                rec.clear();
            }
            EXPECT_TRUE(c.untouched(file)) << "the record's file was changed";
            EXPECT_FALSE(fs::exists(_dir / "progress.json.corrupt"));

            // Goes through two more stores: one saves xp 4 and a third has to find it, while the
            // record's own file is still unusable.
            PersistentStore again(_dir);
            auto& rec = again.getLocal("progress");
            rec.data()["xp"] = 4;
            ASSERT_EQ(rec.flush().status, FlushStatus::Written);
            PersistentStore third(_dir);
            EXPECT_EQ(third.getLocal("progress").data()["xp"], 4) << "this run's saves were lost";
            EXPECT_TRUE(c.untouched(file));
        }
    }
    if (::geteuid() != 0) {  // permissions bind everyone but root
        SCOPED_TRACE("no read permission");
        fs::remove_all(_dir);
        PersistentStore probe(_dir);
        writeFile(probe.fileFor("progress"), saved.dump());
        fs::permissions(probe.fileFor("progress"), fs::perms::none);
        PersistentStore store(_dir);
        auto& rec = store.getLocal("progress");
        EXPECT_TRUE(rec.fileHeld());
        rec.data()["xp"] = 9;
        EXPECT_EQ(rec.flush().status, FlushStatus::Written);
        fs::permissions(probe.fileFor("progress"), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(read(probe.fileFor("progress")), saved.dump());
    }
}

// Without a last-good copy the record keeps what can be salvaged; with one, the whole copy wins
// over the salvaged part. Either way the damaged bytes are kept under another name and the outcome
// is saved at once.
TEST_F(PersistentStoreTest, ADamagedRecordIsSetAsideAndWhatCanBeReadIsKept) {
    const nlohmann::json lastSave = {{"levels", {{{"score", 3}}, {{"score", 2}}}},
                                     {"currentLevel", 2},
                                     {"xp", 1},
                                     {"tutorials", {"DragLevelTuto"}}};
    std::string good = lastSave.dump();
    // The searched text has to occur in the record, in the compact form that dump() gives: find
    // would otherwise return npos, and replace throws std::out_of_range for it.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    nlohmann::json withoutXp = lastSave;
    // 1e400 is above the largest double, about 1.8e308, so the value cannot be kept and null
    // stands in its place while its neighbours stay.
    withoutXp["xp"] = nullptr;
    // What is left of a value nested too deep: the arrays the depth allows around a null (the
    // record's owner checks its values and drops it).
    nlohmann::json deepXp = lastSave;
    deepXp["xp"] = nullptr;
    // One level goes to the record's own object, so MAX_JSON_DEPTH - 1 arrays are left to wrap the
    // null. With a depth of 4, say, xp would be [[[null]]].
    for (int i = 0; i < engine::MAX_JSON_DEPTH - 1; ++i) deepXp["xp"] = nlohmann::json::array({deepXp["xp"]});
    nlohmann::json replacedTuto = lastSave;
    replacedTuto["tutorials"][0] = "Drag\xEF\xBF\xBDLevelTuto";
    struct Case {
        const char* what;
        std::string text;
        nlohmann::json recovered;  // without a last-good copy
    };
    // A bad value loses only itself, but a record cut short loses everything: its first half still
    // holds currentLevel and yet gives an empty object. The sizes matter against the cap of 200000
    // bytes set below: the 120,000 brackets stay under it, so they test the depth, while 200000
    // spaces after the record go over it by the record's own length.
    const Case cases[] = {
        {"an invalid UTF-8 byte", replaced("DragLevelTuto", "Drag\xFFLevelTuto"), replacedTuto},
        {"a number out of range", replaced("\"xp\":1", "\"xp\":1e400"), withoutXp},
        {"60,000 nested brackets",
         replaced("\"xp\":1", "\"xp\":" + std::string(60000, '[') + std::string(60000, ']')), deepXp},
        {"cut short", good.substr(0, good.size() / 2), nlohmann::json::object()},
        {"padded with NUL bytes", good + std::string(16, '\0'), lastSave},
        // Read as "{}" by the parser alone, and written over at the next save.
        {"hidden behind a NUL byte", std::string("{}\0", 3) + good, nlohmann::json::object()},
        {"larger than the cap", good + std::string(200000, ' '), nlohmann::json::object()},
    };
    for (bool withCopy : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withCopy ? ", with a last-good copy" : ""));
            fs::remove_all(_dir);
            PersistentStore probe(_dir);
            const auto file = probe.fileFor("progress");
            writeFile(file, c.text);
            if (withCopy) writeFile(probe.lastGoodFileFor("progress"), good);
            const nlohmann::json expected = withCopy ? lastSave : c.recovered;

            engine::Log::clear();
            {
                PersistentStore store(_dir, {.maxRecordBytes = 200000});
                EXPECT_EQ(store.getLocal("progress").data(), expected);
                EXPECT_TRUE(engine::Log::contains(file.string() + " is corrupt"));
            }
            auto aside = file;
            aside += ".corrupt";
            EXPECT_EQ(read(aside), c.text) << "the damaged record was not kept";
            // What was recovered is on disk at once: the next run finds it, with nothing to say.
            engine::Log::clear();
            PersistentStore next(_dir, {.maxRecordBytes = 200000});
            EXPECT_EQ(next.getLocal("progress").data(), expected);
            EXPECT_FALSE(engine::Log::contains("PersistentStore"));
        }
    }
}

// A rename needs write permission on the directory, so the damaged file can be read but not moved
// away. Writing the recovered data over it would destroy the only original, so the record is held
// instead.
TEST_F(PersistentStoreTest, ADamagedRecordThatCannotBeSetAsideIsNeverWrittenOver) {
    if (::geteuid() == 0) {
        // Root renames in a read-only directory: the case cannot be made. Say so in the output.
        std::cout << "[ NOTE     ] run as root: the read-only directory case is not exercised\n";
        return;
    }
    PersistentStore probe(_dir);
    const std::string damaged = "{\"xp\": 1e400, \"currentLevel\": 2}";
    writeFile(probe.fileFor("progress"), damaged);
    // Read and execute are enough to list the directory and open its files, but nothing in it can
    // be created, renamed or removed.
    fs::permissions(_dir, fs::perms::owner_read | fs::perms::owner_exec);
    PersistentStore store(_dir);
    auto& rec = store.getLocal("progress");
    EXPECT_TRUE(rec.fileHeld());
    EXPECT_EQ(rec.data()["currentLevel"], 2);
    rec.flush();
    fs::permissions(_dir, fs::perms::owner_all);
    EXPECT_EQ(read(probe.fileFor("progress")), damaged);
}

// Writes fail as on a full disk while it lives: the file size limit at 0, SIGXFSZ ignored.
class FullDisk {
public:
    // The limit and the signal action belong to the whole process, so other writes to regular
    // files fail as well while an object lives. Renames and deletes still work, as they write no
    // file data.
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &_was);
        // By default SIGXFSZ ends the process; when it is ignored, write fails with EFBIG and the
        // store sees an ordinary error.
        _signal = ::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit alone: an unprivileged process cannot raise its hard limit again,
        // and the destructor has to restore the old value.
        const rlimit none{0, _was.rlim_max};
        _ok = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    // Puts the limit back before the signal action, so there is no moment in which the limit of 0
    // meets the default action.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &_was);
        ::signal(SIGXFSZ, _signal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool ok() const { return _ok; }

private:
    rlimit _was{};
    sighandler_t _signal = SIG_DFL;
    bool _ok = false;
};

// The damaged file must end up either set aside with the recovered data saved in its place, or
// back under its own name. Here the save fails, so the move has to be undone.
TEST_F(PersistentStoreTest, WhatIsRecoveredButCannotBeWrittenLeavesTheDamagedFileInPlace) {
    const std::string damaged = "{\"xp\": 1e400, \"currentLevel\": 2}";
    const nlohmann::json copy = {{"xp", 1}, {"currentLevel", 3}};
    for (bool withCopy : {false, true}) {
        SCOPED_TRACE(withCopy ? "with a last-good copy" : "without a copy");
        fs::remove_all(_dir);
        PersistentStore probe(_dir);
        const auto file = probe.fileFor("progress");
        writeFile(file, damaged);
        if (withCopy) writeFile(probe.lastGoodFileFor("progress"), copy.dump());
        engine::Log::clear();
        {
            FullDisk full;
            ASSERT_TRUE(full.ok());
            PersistentStore store(_dir);
            auto& rec = store.getLocal("progress");
            // The copy says 3 and the damaged file 2, so the value tells which source was used.
            EXPECT_EQ(rec.data()["currentLevel"], withCopy ? 3 : 2);
            EXPECT_TRUE(rec.fileHeld());
            EXPECT_TRUE(engine::Log::contains("the damaged file is put back at " + file.string()));
            EXPECT_EQ(rec.flush().status, FlushStatus::Error);
        }
        EXPECT_EQ(read(file), damaged) << "the record went missing: the next run would start empty";
        // With room again, the next run recovers the same and writes it.
        PersistentStore next(_dir);
        EXPECT_EQ(next.getLocal("progress").data()["currentLevel"], withCopy ? 3 : 2);
        EXPECT_EQ(nlohmann::json::parse(read(file))["currentLevel"], withCopy ? 3 : 2);
    }
}

// The cap holds for reading and for writing: a file above it would be taken for a corrupt one at
// the next start, so the writer has to stay within it or refuse.
TEST_F(PersistentStoreTest, AWriteNeverMakesAFileTheNextReadRefuses) {
    const PersistentStoreOptions small{.maxRecordBytes = 4000};
    nlohmann::json levels = nlohmann::json::array();
    for (int i = 0; i < 500; ++i) levels.push_back(nullptr);  // 2.5 kB compact, 5 kB indented
    {
        PersistentStore store(_dir, small);
        auto& rec = store.getLocal("progress");
        rec.data()["levels"] = levels;
        // Succeeds at 2.5 kB against the cap of 4000 bytes, so the indentation must give way when
        // it alone makes the record too large.
        ASSERT_EQ(rec.flush().status, FlushStatus::Written);
    }
    engine::Log::clear();
    {
        PersistentStore store(_dir, small);
        auto& rec = store.getLocal("progress");
        EXPECT_EQ(rec.data()["levels"], levels) << "the record written could not be read back";
        EXPECT_FALSE(engine::Log::contains("is corrupt"));
        // Too large even without indentation: an error, and the record on disk is the last one.
        rec.data()["levels"] = nlohmann::json::array();
        // At 5 bytes for a null and its comma this is about 5000 bytes, over the cap of 4000 in
        // any layout.
        for (int i = 0; i < 1000; ++i) rec.data()["levels"].push_back(nullptr);
        const auto result = rec.flush();
        EXPECT_EQ(result.status, FlushStatus::Error);
        EXPECT_NE(result.error.find("more than the 4000"), std::string::npos) << result.error;
    }
    PersistentStore reread(_dir, small);
    EXPECT_EQ(reread.getLocal("progress").data()["levels"], levels);
}

TEST_F(PersistentStoreTest, TheLastGoodCopyIsThereForARecordItsOwnerCannotUse) {
    PersistentStore store(_dir);
    EXPECT_EQ(store.lastGoodCopy("progress"), nullptr);
    auto& rec = store.getLocal("progress");
    rec.data()["xp"] = 2;
    ASSERT_EQ(rec.flush().status, FlushStatus::Written);
    ASSERT_NE(store.lastGoodCopy("progress"), nullptr);
    EXPECT_EQ((*store.lastGoodCopy("progress"))["xp"], 2);
    writeFile(store.lastGoodFileFor("progress"), "[1");
    engine::Log::clear();
    // The same store gave a copy a moment ago, so the file is read again at the call and not kept
    // in memory.
    EXPECT_EQ(store.lastGoodCopy("progress"), nullptr);
    EXPECT_TRUE(engine::Log::contains(store.lastGoodFileFor("progress").string() +
                                      " of record \"progress\" cannot be used"));
}

TEST_F(PersistentStoreTest, EveryWriteRefreshesTheLastGoodCopy) {
    PersistentStore store(_dir);
    auto& rec = store.getLocal("progress");
    for (int xp = 1; xp <= 2; ++xp) {
        rec.data()["xp"] = xp;
        ASSERT_EQ(rec.flush().status, FlushStatus::Written);
        EXPECT_EQ(read(store.lastGoodFileFor("progress")), read(store.fileFor("progress")));
    }
    // A record deleted by hand starts empty: its copy does not bring it back.
    fs::remove(store.fileFor("progress"));
    PersistentStore fresh(_dir);
    // A missing file differs from an unreadable or damaged one: there the copy would be used, here
    // it is not.
    EXPECT_TRUE(fresh.getLocal("progress").data().empty());
}

TEST_F(PersistentStoreTest, NamesNeverLeaveTheDataDirectory) {
    // Besides path tricks the list holds names that could fall together: .. with %2E%2E, and two
    // long ones that differ only after 400 characters. Escaping that leaves % as it is, or plain
    // cutting, would not keep them apart. The NUL case gives its length, 8, because the string
    // would otherwise end at the NUL.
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

// With askPermission a flush only asks: nothing is written until answerPermission, which settles
// the open question and tells the listener whether the record was written.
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
    // Three flushes but two answers: the refusal gives false, and the two flushes that waited
    // together give one true.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    PersistentStore reread(_dir);
    EXPECT_EQ(reread.getLocal("progress").data()["xp"], 2);
}

// A plain file sits where the store's parent directory should be, so the directory cannot be
// created. Making the store and getting the record still work; the failure comes out at flush,
// with the path in its text.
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
    // nlohmann's dump throws on invalid UTF-8 unless told to replace it, and one bad string would
    // then keep the whole record from being saved.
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
