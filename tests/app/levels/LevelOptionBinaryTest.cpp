// `mundora --level N` as a tester runs it: the game binary on the shipped catalogue, a records
// directory holding the progress, the exit code and the log.
#include "app/support/ProbeCatalogue.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct GameRun {
    int code = -1;
    std::string out, err;
};

GameRun runGame(const fs::path& dir, const std::string& args, const std::string& script = "") {
    const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
    std::string cmd =
        std::string("'") + binary.string() + "' --headless --data-dir '" + (dir / "data").string() + "' " + args;
    if (!script.empty()) {
        std::ofstream(dir / "script.txt") << script;
        cmd += " --script '" + (dir / "script.txt").string() + "'";
    }
    cmd += " > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    GameRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream out, err;
    out << std::ifstream(dir / "out.txt").rdbuf();
    err << std::ifstream(dir / "err.txt").rdbuf();
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(LevelOption, EntersAnUnlockedLevelAndRefusesALockedOneWithExitCodeTwo) {
    ASSERT_TRUE(fs::exists(fs::path(MUNDORA_BUILD_DIR) / "mundora"));
    struct Case {
        const char* name;
        int lastUnlocked;
        const char* args;
        const char* script;
        int code;
        const char* log;     // in the log (standard error)
        const char* notOut;  // not on standard output (the script stopped before it)
    };
    const Case cases[] = {
        // Level 1 is the first quiz level: the run ends once its screen shows.
        {"unlocked, no script", 1, "--level 1", "", 0, "AssetStore: adding texture 'mappemonde_0'", nullptr},
        {"unlocked, scripted", 1, "--level 1",
         "wait-for screen screenGame 30\nexpect state progress.currentLevel 1\nexpect state level.gameplay "
         "Quizz\n",
         0, "AssetStore: adding texture 'mappemonde_0'", nullptr},
        {"locked", 0, "--level 5", "", 2, "Level 5 is not unlocked yet!", nullptr},
        {"locked, scripted", 0, "--level 5", "wait 60\ndump state\n", 2, "Level 5 is not unlocked yet!",
         "\"screen\""},
        {"beyond the catalogue", 0, "--level 400", "", 2, "Level 400 is not unlocked yet!", nullptr},
        {"not a number", 0, "--level five", "", 2, "--level wants a level index", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::path(::testing::TempDir()) / probe::processUnique("mundora-level-option");
        fs::remove_all(dir);
        fs::create_directories(dir);
        probe::writeProgress(dir / "data", probe::progress(c.lastUnlocked));
        const GameRun r = runGame(dir, c.args, c.script);
        EXPECT_EQ(r.code, c.code) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        EXPECT_NE(r.err.find(c.log), std::string::npos) << c.log;
        if (c.notOut) {
            EXPECT_EQ(r.out.find(c.notOut), std::string::npos) << r.out;
        }
        // The title is skipped: its assets are never loaded.
        EXPECT_EQ(r.err.find("texture atlas 'title'"), std::string::npos);
        fs::remove_all(dir);
    }
}

}  // namespace
