// The baseball scripts of tests/app/minigames/data as a tester runs them: through the game binary
// (`mundora --headless --minigame Baseball --script FILE`) and in this process, where the campaign's
// script also plays a level of the test catalogue that Baseball follows.
#include "MinigameFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A code of -1 means that the game did not exit normally, which no real exit status can be
// mistaken for.
struct GameRun {
    int code = -1;
    std::string out, err;
};

// Runs the game to its end and collects both output streams through files in dir, which must
// already exist. The paths built here are quoted for the shell, but args goes in as it is, so
// callers quote any path inside it.
GameRun runGame(const fs::path& dir, const std::string& args) {
    const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
    const std::string cmd = "'" + binary.string() + "' --headless --data-dir '" + (dir / "data").string() +
                            "' " + args + " > '" + (dir / "out.txt").string() + "' 2> '" +
                            (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    GameRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream out, err;
    // Reads the whole file, line breaks included. An empty file puts the stream in a failed state
    // but still yields an empty string, and the separate stream for err is unaffected.
    out << std::ifstream(dir / "out.txt").rdbuf();
    err << std::ifstream(dir / "err.txt").rdbuf();
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Keeps failure messages readable by showing only the last 3000 characters: a log of 5000 starts
// at 2000. The size is compared first because an unsigned subtraction on a shorter text would wrap
// round.
std::string tail(const std::string& text) {
    return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

const char* const BASEBALL_SCRIPTS[] = {"baseball_centre.script", "baseball_edge.script",
                                        "baseball_no_tap.script"};

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class BaseballScriptTest : public MinigameFixture {};

}  // namespace

TEST(MinigameOption, OpensBaseballForScriptsAndRefusesAnUnknownNameWithExitCodeTwo) {
    ASSERT_TRUE(fs::exists(fs::path(MUNDORA_BUILD_DIR) / "mundora"));
    struct Case {
        const char* name;
        std::string args;
        int code;
        const char* log;  // in the log (standard error)
    };
    const std::string data = MUNDORA_TEST_DATA_DIR;
    // A successful case looks for an asset of the minigame in the log, since exit code 0 alone
    // would not show that Baseball had opened. The small window case also writes the name in lower
    // case, which must be accepted too.
    const Case cases[] = {
        {"centre hit", "--minigame Baseball --script '" + data + "/baseball_centre.script'", 0,
         "AssetStore: adding texture 'background_baseball'"},
        {"edge hit", "--minigame Baseball --script '" + data + "/baseball_edge.script'", 0,
         "AssetStore: adding sound 'bat'"},
        {"never tapped, in a small window",
         "--screen 480x320 --minigame baseball --script '" + data + "/baseball_no_tap.script'", 0,
         "AssetStore: adding texture 'background_baseball'"},
        {"no script: runs until the screen shows", "--minigame Baseball", 0,
         "adding texture atlas 'baseball'"},
        {"unknown", "--minigame Cricket", 2, "--minigame Cricket: no minigame of that name (Baseball, Corrida, Savanna)"},
        {"unknown, scripted", "--minigame Cricket --script '" + data + "/baseball_centre.script'", 2,
         "no minigame of that name"},
        {"with a level", "--level 0 --minigame Baseball", 2, "cannot be given together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty data directory, so nothing saved by one run can steer the
        // next.
        const fs::path dir = fs::path(::testing::TempDir()) / probe::processUnique("mundora-minigame-option");
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        const GameRun r = runGame(dir, c.args);
        EXPECT_EQ(r.code, c.code) << tail(r.err);
        // The log text may stand anywhere in the error output; its tail is printed when it is
        // missing.
        EXPECT_NE(r.err.find(c.log), std::string::npos) << c.log << "\n" << tail(r.err);
        if (c.code == 0) {
            // Straight to the minigame: the title's assets are never loaded.
            EXPECT_EQ(r.err.find("texture atlas 'title'"), std::string::npos) << tail(r.err);
        }
        fs::remove_all(dir);
    }
}

TEST_F(BaseballScriptTest, TheScriptsPassInTheGameAtEveryScreenSize) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1136, 640}, Size{480, 320}}) {
        for (const char* name : BASEBALL_SCRIPTS) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            // The minigame is booted afresh for each script, nine times in all, so every script
            // begins at the opening of the game whatever the one before it did.
            bootMinigame("Baseball", size.width, size.height);
            run(minigames::script(name));
        }
    }
}

TEST_F(BaseballScriptTest, ALevelFollowedByBaseballLeadsToItAndItsEndToTheWorldMap) {
    bootLevel(minigames::BASEBALL_AFTER);
    // The script plays both the level and the minigame, so the check below sees the state left
    // after the two.
    run(minigames::script("campaign_baseball.script"));
    // The world map plays the level's result once the minigame has gone.
    EXPECT_EQ(state()["finishedLevel"]["unlockNextLevel"], true);
}
