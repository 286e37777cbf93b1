/*
 * Checks that reading a path yields bytes only for a regular file within a given size cap, and a
 * distinct status for everything else. The fixture gives the test an empty scratch directory and
 * deletes it afterwards. The test fills it with entries of different kinds, then runs a table of
 * names, expected statuses and expected bytes through the reader.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/FileRead.h"

namespace fs = std::filesystem;
using engine::FileReadStatus;

namespace {

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        _dir = fs::temp_directory_path() / ("mundora-fileread-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(FileReadTest, OnlyRegularFilesWithinTheCapAreRead) {
    std::ofstream(_dir / "record.json") << "{\"xp\": 1}";
    // One byte over the cap of 1000 used in the loop. The last check reads the same file with a
    // cap of 1001, so a size equal to the cap is accepted.
    std::ofstream(_dir / "big.json") << std::string(1001, ' ');
    ASSERT_EQ(::mkfifo((_dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(_dir / "directory");
    fs::create_symlink("/dev/zero", _dir / "zeros");
    // A link to itself exists but cannot be resolved, hence Unreadable and not Missing.
    fs::create_symlink(_dir / "loop", _dir / "loop");
    fs::create_symlink(_dir / "record.json", _dir / "link.json");
    struct Case {
        const char* name;
        FileReadStatus status;
        const char* bytes;
    };
    // The FIFO and /dev/zero would block for ever and read without end if they were opened as files.
    const Case cases[] = {
        {"record.json", FileReadStatus::Ok, "{\"xp\": 1}"}, {"link.json", FileReadStatus::Ok, "{\"xp\": 1}"},
        {"big.json", FileReadStatus::TooLarge, ""},         {"fifo", FileReadStatus::NotRegular, ""},
        {"zeros", FileReadStatus::NotRegular, ""},          {"directory", FileReadStatus::NotRegular, ""},
        {"loop", FileReadStatus::Unreadable, ""},           {"absent", FileReadStatus::Missing, ""},
        {"absent/below", FileReadStatus::Missing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = engine::readRegularFile(_dir / c.name, 1000);
        EXPECT_EQ(r.status, c.status) << r.error;
        EXPECT_EQ(r.bytes, c.bytes);
        EXPECT_EQ(r.error.empty(), c.status == FileReadStatus::Ok);
    }
    EXPECT_EQ(engine::readRegularFile(_dir / "big.json", 1001).status, FileReadStatus::Ok);
}

}  // namespace
