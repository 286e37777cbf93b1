// Where the binary finds its application directory: beside itself, else in the install's data
// directory relative to it, else at the compiled-in place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/AppDirectory.h"

using engine::AppDirectory;
namespace fs = std::filesystem;

namespace {

class AppDirectoryTest : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("mundora-appdir-" + std::to_string(::getpid()));

    void SetUp() override { fs::remove_all(root); }
    void TearDown() override { fs::remove_all(root); }

    std::string dir(const std::string& rel) {
        fs::create_directories(root / rel);
        return (root / rel).string() + "/";
    }
    /// An application directory: the level catalogue is what tells one.
    std::string appDirAt(const std::string& rel) {
        const std::string d = dir(rel + "/data/game/levels");
        std::ofstream(root / rel / AppDirectory::MARKER) << "{\"levels\": []}";
        return (root / rel).string() + "/";
    }
};

TEST_F(AppDirectoryTest, TheFirstPlaceHoldingTheGameWins) {
    struct Case {
        const char* name;
        std::vector<std::string> made;  // application directories made, relative to the root
        std::vector<std::string> places;
        std::string expected;
    };
    for (const Case& c : {
             Case{"beside the binary (the build tree)", {"build"}, {"build", "share/mundora", "usr/share/mundora"}, "build"},
             Case{"the install's data directory", {"share/mundora"}, {"bin", "share/mundora", "usr/share/mundora"}, "share/mundora"},
             Case{"the compiled-in place", {"usr/share/mundora"}, {"bin", "share/mundora", "usr/share/mundora"}, "usr/share/mundora"},
             Case{"beside the binary before the install's", {"bin", "share/mundora"}, {"bin", "share/mundora"}, "bin"},
         }) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const auto& m : c.made) appDirAt(m);
        std::vector<std::string> places;
        for (const auto& p : c.places) places.push_back((root / p).string());
        EXPECT_EQ(AppDirectory::choose(places), (root / c.expected).string() + "/");
    }
}

TEST_F(AppDirectoryTest, ADamagedInstallStillNamesItsOwnDirectory) {
    // No catalogue anywhere: the place with a data directory, so that the game's message names it.
    dir("bin");
    dir("share/mundora/data");
    EXPECT_EQ(AppDirectory::choose({(root / "bin").string(), (root / "share/mundora").string()}),
              (root / "share/mundora").string() + "/");
    // Nothing at all: the first place.
    EXPECT_EQ(AppDirectory::choose({(root / "nowhere").string(), "/elsewhere"}), (root / "nowhere").string() + "/");
    EXPECT_EQ(AppDirectory::choose({}), "./");
}

TEST_F(AppDirectoryTest, AnInstalledBinaryLooksBesideItselfThenUpToItsShareDirectory) {
    const auto places = AppDirectory::candidates("/opt/game/bin/");
    ASSERT_GE(places.size(), 2u);
    EXPECT_EQ(places[0], "/opt/game/bin/");
    EXPECT_EQ(places[1], "/opt/game/share/mundora/") << "the build's relative data directory";
    // And it finds an installed tree wherever the tree was moved.
    appDirAt("moved/share/mundora");
    EXPECT_EQ(AppDirectory::find(dir("moved/bin")), (root / "moved/share/mundora").string() + "/");
}

}  // namespace
