// The tutorials played through the game binary (`mundora --headless --level N`) from a fresh data
// directory whose progress record unlocks the first level of each gameplay: the tutorial shows on the
// first play, ends once the player has done the thing, is stored in the progress record and is not
// shown on the next play; a level left through the pause menu mid-tutorial offers it again.
#include "app/support/ProbeCatalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Gameplay {
    const char* tuto;
    int level;
    /// What the tutorial shows (expect object lines).
    const char* shown;
    /// Waits until the player may act.
    const char* ready;
    /// Does the thing once.
    const char* act;
};

const Gameplay GAMEPLAYS[] = {
    {"DragLevelTuto", 0, "expect object tutoIndication\nwait 0.6\nexpect object tutoFinger\n",
     "wait-for state level.step \"placing\" 60\n",
     "drag $level.hints.0.x $level.hints.0.y $level.snaps.0.x $level.snaps.0.y 0.3\n"},
    {"QuizzLevelTuto", 1, "expect object tutoFinger\n", "wait-for log \"waits for an answer\" 60\n",
     "tap-object answer0\n"},
    {"PrecisionLevelTuto", 2, "wait 0.6\nexpect object tutoIndication\nexpect object tutoPinch\n",
     "wait-for state level.waiting true 60\n", "tap $level.target.x $level.target.y\n"},
};

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TutoScript : public testing::TestWithParam<Gameplay> {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = fs::path(::testing::TempDir()) /
               ("mundora-tuto-" + std::string(GetParam().tuto) + "-" + test->name() + "-" +
                std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // The level unlocked, those before it won.
        const int level = GetParam().level;
        probe::writeProgress(_dir / "data", probe::progress(level, std::vector<int>(level, 3), level));
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(_dir);
    }

    /// Runs the game on the data directory with the script; the last lines of its log on failure.
    void play(const std::string& script, const std::string& name) {
        const fs::path file = _dir / (name + ".txt");
        std::ofstream(file) << script << "quit\n";
        const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
        ASSERT_TRUE(fs::exists(binary)) << binary;
        const fs::path err = _dir / (name + ".err");
        const std::string cmd = "'" + binary.string() + "' --headless --level " +
                                std::to_string(GetParam().level) + " --data-dir '" + (_dir / "data").string() +
                                "' --script '" + file.string() + "' > /dev/null 2> '" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        const std::string log = readFile(err);
        ASSERT_EQ(status, 0) << name << ":\n" << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }

    std::string shown() const {
        const Gameplay& g = GetParam();
        return std::string("wait-for screen screenGame 60\n") + g.ready + "expect state level.tutorial \"" + g.tuto +
               "\"\n" + g.shown;
    }

    fs::path _dir;
};

TEST_P(TutoScript, ShownUntilDoneThenNeverAgain) {
    const Gameplay& g = GetParam();
    play(shown() + g.act + "wait-for state level.tutorial null 10\nexpect state progress.tutorials.0 \"" + g.tuto +
             "\"\n",
         "first");
    play(std::string("wait-for screen screenGame 60\n") + g.ready +
             "expect state level.tutorial null\nexpect state progress.tutorials.0 \"" + g.tuto + "\"\n",
         "second");
}

TEST_P(TutoScript, LeftMidwayIsOfferedAgain) {
    const Gameplay& g = GetParam();
    play(shown() +
             "tap-object pauseButton\nwait 0.5\ntap-object leaveButton\nwait-for screen screenWorldMap 30\n",
         "left");
    play(shown() + g.act + "wait-for state level.tutorial null 10\n", "again");
}

// Edge cases of one gameplay each, from the same fresh directory.
class TutoCases : public TutoScript {};

TEST_P(TutoCases, DoneHalfwayKeepsItRunning) {
    const Gameplay& g = GetParam();
    if (g.level == 0) {
        // Dropped on no mark: the finger taps again and the tutorial goes on; on a mark it ends.
        play(shown() +
                 "drag $level.hints.0.x $level.hints.0.y 512 300 0.3\nwait 1\nexpect state level.tutorial "
                 "\"DragLevelTuto\"\nexpect object tutoFinger\n" +
                 g.act + "wait-for state level.tutorial null 10\n",
             "void");
    } else if (g.level == 2) {
        // Zoomed first: "Find the country" with the tapping finger, until the map is touched.
        play(shown() +
                 "pinch $level.target.x $level.target.y 60 140 0.4\nwait 1.5\nexpect state level.tutorial "
                 "\"PrecisionLevelTuto\"\nexpect object tutoFinger\nexpect object tutoIndication\n" +
                 g.act + "wait-for state level.tutorial null 10\nexpect state progress.tutorials.0 \"" + g.tuto +
                 "\"\n",
             "zoomed");
    } else {
        // Unanswered, the finger goes on cycling over the answers after a full round.
        play(shown() + "wait 6.5\nexpect state level.tutorial \"QuizzLevelTuto\"\nexpect object tutoFinger\n" +
                 g.act + "wait-for state level.tutorial null 10\n",
             "cycled");
    }
}

std::string nameOf(const testing::TestParamInfo<Gameplay>& info) {
    return info.param.tuto;
}

INSTANTIATE_TEST_SUITE_P(Gameplays, TutoScript, testing::ValuesIn(GAMEPLAYS), nameOf);
INSTANTIATE_TEST_SUITE_P(Gameplays, TutoCases, testing::ValuesIn(GAMEPLAYS), nameOf);

}  // namespace
