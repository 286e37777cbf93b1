// The first quiz level played by a script through the game binary (`mundora --headless --level 1` on a
// fresh records directory that unlocks it), reading `level` from `dump state` to tap the right answer,
// or a wrong one: ten right give 3 stars, the combo badge and the stars stored after "next"; ten wrong
// give the lose screen. In English and Chinese, on a 4:3 and a small wide screen.
#include "QuizzFixture.h"
#include "ScriptSession.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Drives the real binary as a child process, once for each combination of language, screen size
// and right or wrong play. SetUp writes a progress record, start() launches the game on it, and
// the test then alternates commands with state dumps, choosing each tap from the last dump.
// Sending a command returns no result, so what the game did is seen in the next dump and, at the
// end, in the exit code.
struct Play {
    const char* lang;
    const char* screen;
    bool right;
};

// Names both the test case and its directory, for example en_480x320_allWrong. Test names in gtest
// may hold only letters, digits and underscores and must be unique, so a new Play field has to
// show up here if two cases differ only by it.
std::string nameOf(const ::testing::TestParamInfo<Play>& info) {
    std::string screen = info.param.screen;
    return std::string(info.param.lang) + "_" + screen + (info.param.right ? "_allRight" : "_allWrong");
}

class QuizzScriptTest : public ::testing::TestWithParam<Play> {
protected:
    // The record must be on disk before start() runs, since the game is pointed at this data
    // directory. The case name and process id in the path keep test processes running side by side
    // out of each other's files.
    void SetUp() override {
        _dir = fs::path(::testing::TempDir()) /
               ("mundora-quizz-script-" + nameOf({GetParam(), 0}) + "-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        probe::writeProgress(_dir / "data", probe::progress(quizz::FIRST_QUIZ_LEVEL));
    }
    void TearDown() override { fs::remove_all(_dir); }

    // ScriptSession itself adds the arguments that make the game read its script from standard
    // input. The check is an EXPECT because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    std::unique_ptr<ScriptSession> start() {
        const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
        EXPECT_TRUE(fs::exists(binary)) << binary;
        return std::make_unique<ScriptSession>(
            binary,
            std::vector<std::string>{"--headless", "--screen", GetParam().screen, "--lang", GetParam().lang,
                                     "--data-dir", (_dir / "data").string(), "--level",
                                     std::to_string(quizz::FIRST_QUIZ_LEVEL)},
            _dir / "err.txt");
    }

    fs::path _dir;
};

TEST_P(QuizzScriptTest, TenAnswersReadFromDumpState) {
    const Play play = GetParam();
    // If an ASSERT below ends the test early, the session's destructor kills the game before
    // TearDown removes its directory.
    auto game = start();
    ASSERT_TRUE(game->started());
    game->send("wait-for screen screenGame 60");
    nlohmann::json st = game->state();
    ASSERT_FALSE(st.is_null()) << game->errors();
    EXPECT_EQ(st["language"], play.lang);
    EXPECT_EQ(st["level"]["gameplay"], "Quizz");
    EXPECT_EQ(st["level"]["questions"], 10);

    for (int q = 0; q < 10; ++q) {
        SCOPED_TRACE("question " + std::to_string(q));
        game->send("wait-for log \"" + std::string(app::QuizzLevel::ANSWERS_SHOWN_LOG) + "\" 30");
        st = game->state();
        ASSERT_FALSE(st.is_null()) << game->errors();
        // This refers into st, so it must not be used once st is assigned again after the tap; the
        // right answer is copied out for that reason.
        const nlohmann::json& level = st["level"];
        ASSERT_EQ(level["question"], q);
        ASSERT_EQ(level["step"], "answering");
        const std::string right = level["rightAnswer"];
        std::string tap = right;
        // Picks a button that is certainly wrong: answer1 when answer0 is right, otherwise
        // answer0.
        if (!play.right) tap = right == "answer0" ? "answer1" : "answer0";
        game->send("tap-object " + tap);
        st = game->state();
        ASSERT_FALSE(st.is_null()) << game->errors();
        // q counts from 0, so after the tap on question 4 an all-right play has 5 right answers
        // and a combo of 5.
        EXPECT_EQ(st["level"]["rightAnswers"], play.right ? q + 1 : 0);
        EXPECT_EQ(st["level"]["combo"], play.right ? q + 1 : 0);
        // The badge from the second right answer in a row.
        if (play.right && q > 0) {
            EXPECT_EQ(st["hud"]["combo"], q + 1);
            game->send("expect object combo");
        } else {
            // Holds after the first right answer and throughout an all-wrong play. Indexing a
            // non-const json with an absent key yields null, so a missing entry passes too.
            EXPECT_TRUE(st["hud"]["combo"].is_null());
        }
    }

    if (play.right) {
        game->send("wait-for object perfectStamp 30");
        game->send("expect state popup.stars 3");
        game->send("expect object scoreCount");
        // The buttons act once the summary is complete.
        game->send("wait 1");
        game->send("tap-object nextButton");
        game->send("wait-for screen screenMinigame 30");
        game->send("expect state progress.levels.1.score 3");
        st = game->state();
        ASSERT_FALSE(st.is_null()) << game->errors();
        EXPECT_EQ(st["progress"]["levels"][1]["score"], 3);
        EXPECT_EQ(st["progress"]["lastUnlockedLevel"], 2);
    } else {
        game->send("wait-for screen screenLose 30");
        st = game->state();
        ASSERT_FALSE(st.is_null()) << game->errors();
        EXPECT_TRUE(st["popup"].is_null()) << "no popup for a first play without a star";
        EXPECT_EQ(st["screen"], "screenLose");
    }
    // finish() sends quit and waits; a game killed by a signal gives 128 plus the signal number,
    // which fails here as well.
    EXPECT_EQ(game->finish(), 0) << game->errors();
}

INSTANTIATE_TEST_SUITE_P(Quizz, QuizzScriptTest,
                         ::testing::Values(Play{"en", "1024x768", true}, Play{"en", "1024x768", false},
                                           Play{"en", "480x320", true}, Play{"en", "480x320", false},
                                           Play{"zh", "1024x768", true}, Play{"zh", "1024x768", false},
                                           Play{"zh", "480x320", true}, Play{"zh", "480x320", false}),
                         nameOf);

}  // namespace
