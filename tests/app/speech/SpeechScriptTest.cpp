// Spoken names through the game binary (`mundora --headless --level N`): a script taps the speaker
// button of the quiz's and of the precision level's question and reads the sound engine's report,
// in each language; the pause menu's speech button turns speaking off for good (the stored record).
#include "app/quizz/ScriptSession.h"
#include "app/support/ProbeCatalogue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int QUIZ_LEVEL = 1;
constexpr int PRECISION_LEVEL = 2;

bool recorded(const std::string& lang) {
    return fs::is_directory(fs::path(MUNDORA_BUILD_DIR) / "audio/speech" / lang);
}

class SpeechScriptTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!recorded(GetParam())) GTEST_SKIP() << "built without espeak-ng: no spoken names";
        _dir = fs::path(::testing::TempDir()) /
               ("mundora-speech-script-" + std::string(GetParam()) + "-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        probe::writeProgress(_dir / "data", probe::progress(PRECISION_LEVEL));
    }
    void TearDown() override { fs::remove_all(_dir); }

    /// The game on that level, or on the title without one.
    std::unique_ptr<ScriptSession> start(std::optional<int> level) {
        const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
        std::vector<std::string> args{"--headless", "--lang", GetParam(), "--data-dir", (_dir / "data").string()};
        if (level) {
            args.push_back("--level");
            args.push_back(std::to_string(*level));
        }
        return std::make_unique<ScriptSession>(binary, args, _dir / "err.txt");
    }

    fs::path _dir;
};

TEST_P(SpeechScriptTest, TheQuizBubbleSaysItsQuestion) {
    auto game = start(QUIZ_LEVEL);
    ASSERT_TRUE(game->started());
    game->send("wait-for log \"waits for an answer\" 60");
    game->send("wait-for object speakButton 5");
    game->send("tap-object speakButton");
    // The music goes on under the voice.
    game->send(R"(expect state sound.playing ["game_music_quizz", "say_speak_quizz_question"])");
    game->send(R"(expect state speech.speaking "say_speak_quizz_question")");
    const auto st = game->state();
    ASSERT_TRUE(st.is_object()) << game->errors();
    const auto& clues = st["level"]["clues"];
    // With the capital among the clues (a name a child may not read yet) the line goes on with it.
    if (std::find(clues.begin(), clues.end(), "capital") != clues.end())
        game->send(R"(wait-for state speech.speaking "say_speak_quizz_capital" 10)");
    game->send("wait-for state speech.speaking null 10");
    EXPECT_EQ(game->finish(), 0) << game->errors();
}

TEST_P(SpeechScriptTest, ThePrecisionBubbleSaysTheLineThenTheCountry) {
    auto game = start(PRECISION_LEVEL);
    ASSERT_TRUE(game->started());
    game->send("wait-for state level.waiting true 60");
    const auto st = game->state();
    ASSERT_TRUE(st.is_object()) << game->errors();
    EXPECT_EQ(st["language"], GetParam());
    EXPECT_EQ(st["speech"]["available"], true);
    const std::string country = st["level"]["country"].get<std::string>();
    // Its recordings come in a few frames after the question.
    game->send("wait-for object speakButton 5");
    game->send("tap-object speakButton");
    game->send(R"(expect state speech.speaking "say_speak_precision_question")");
    game->send("wait-for state speech.speaking \"say_" + country + "\" 10");
    EXPECT_EQ(game->finish(), 0) << game->errors();
}

TEST_P(SpeechScriptTest, ThePauseMenuTurnsSpeakingOffAndTheRecordKeepsIt) {
    auto game = start(PRECISION_LEVEL);
    ASSERT_TRUE(game->started());
    game->send("wait-for state level.waiting true 60");
    game->send("wait-for object speakButton 5");
    game->send("tap-object pauseButton");
    game->send("wait 0.5");
    game->send("tap-object speechButton");
    game->send("expect state speech.enabled false");
    game->send("expect state progress.speech false");
    game->send("tap-object resumeButton");
    game->send("wait 0.5");
    // Hidden: tapping finds no speaker button any more.
    game->send("wait-for state paused false 5");
    EXPECT_EQ(game->finish(), 0) << game->errors();
    EXPECT_EQ(probe::readProgress(_dir / "data")["speech"], false);

    auto again = start(PRECISION_LEVEL);
    again->send("wait-for state level.waiting true 60");
    again->send("wait 1");
    again->send("expect state speech.enabled false");
    again->send("tap-object speakButton");
    EXPECT_EQ(again->finish(), 1) << "no speaker button shows while speaking is off";
}

TEST_P(SpeechScriptTest, TheAtlasCardSaysTheCountryShown) {
    auto game = start(std::nullopt);
    ASSERT_TRUE(game->started());
    game->send("wait-for screen screenTitle 30");
    game->send("wait 2.5");
    game->send("tap-object atlasButton");
    game->send("wait-for screen screenAtlas 20");
    game->send("tap $atlas.countryPoints.japan.x $atlas.countryPoints.japan.y");
    game->send("wait-for state atlas.card.loading false 5");
    game->send("wait-for state atlas.zoom.zooming 0 5");
    game->send("wait-for object speakButton 5");
    game->send("tap-object speakButton");
    game->send(R"(expect state speech.speaking "say_japan")");
    // Another country: the speaker says the new name.
    game->send("tap-object atlasWorldButton");
    game->send("wait-for state atlas.zoom.zoomed false 5");
    game->send("wait-for state atlas.zoom.zooming 0 5");
    game->send("tap $atlas.countryPoints.brazil.x $atlas.countryPoints.brazil.y");
    game->send("wait-for state atlas.card.loading false 5");
    game->send("wait-for state speech.speaking null 10");
    game->send("wait-for object speakButton 5");
    game->send("tap-object speakButton");
    game->send(R"(expect state speech.speaking "say_brazil")");
    EXPECT_EQ(game->finish(), 0) << game->errors();
}

INSTANTIATE_TEST_SUITE_P(Languages, SpeechScriptTest, ::testing::Values("en", "es", "fr", "pt", "zh"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
