// Savanna by its rules, played through the real game opened by `--minigame Savanna`: the drums and
// the mascot as they stand, the sequence drawn once, turns of three, four and five strikes, touches
// ignored outside the player's turn, the win with its rain, the loss at the first wrong drum with its
// lightning, a pause during the mascot's turn, and the scripts of both endings.
#include "MinigameFixture.h"

#include "app/minigames/savanna/ASavannaTomtom.h"
#include "app/minigames/savanna/MiniGameSavanna.h"
#include "app/minigames/savanna/SavannaCharacter.h"
#include "app/minigames/savanna/SavannaRain.h"

#include "framework/display/SkeletonClip.h"

#include "engine/display/Image.h"

#include <array>
#include <string>

using app::MiniGameSavanna;

namespace {

class SavannaTest : public MinigameFixture {
protected:
    MiniGameSavanna* savanna() const {
        return minigameScreen() ? dynamic_cast<MiniGameSavanna*>(minigameScreen()->minigame()) : nullptr;
    }
    MiniGameSavanna& game() const { return *savanna(); }
    void open(int width = 1024, int height = 768, const std::string& lang = "en") {
        openMinigame("Savanna", width, height, lang);
        ASSERT_NE(savanna(), nullptr);
    }
    void strike(const std::string& drum) { run("tap-object tomtom_" + drum + "\n"); }
    bool reachRepeating(double seconds = 12) {
        return waitForPhase(MiniGameSavanna::PHASE_REPEATING, seconds);
    }
    std::vector<std::string> sequence() const {
        std::vector<std::string> out;
        const nlohmann::json m = minigameState();
        for (const auto& v : m["sequence"]) out.push_back(v.get<std::string>());
        return out;
    }
    /// A script of the data with {0}..{4} the sequence's drums and {wrong} another than the second.
    std::string filled(const std::string& name) const {
        std::string text = minigames::script(name);
        const auto seq = sequence();
        const auto replaceAll = [&text](const std::string& from, const std::string& to) {
            for (std::size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, from.size(), to);
        };
        for (std::size_t i = 0; i < seq.size(); ++i) replaceAll("{" + std::to_string(i) + "}", seq[i]);
        replaceAll("{wrong}", seq[1] == "red" ? "blue" : "red");
        return text;
    }
};

}  // namespace

TEST_F(SavannaTest, TheDrumsAndTheMascotAsTheyStand) {
    open();
    MiniGameSavanna& s = game();
    const float W = static_cast<float>(app::GameContext::stage().width);
    const char* names[] = {"RED", "GREEN", "BLUE"};
    const char* sounds[] = {"tomtom", "tomtombass", "tomtomhigh"};
    const float xs[] = {0.15f * W, static_cast<float>(static_cast<int>(W) >> 1), 0.85f * W};
    const float ys[] = {548, 360, 548};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.drum(i)->colorName(), names[i]);
        EXPECT_EQ(s.drum(i)->sound(), sounds[i]);
        EXPECT_FLOAT_EQ(s.drum(i)->x(), xs[i]);
        EXPECT_FLOAT_EQ(s.drum(i)->y(), ys[i]);
        EXPECT_EQ(s.drum(i)->name(), std::string("tomtom_") + MiniGameSavanna::drumName(i));
    }
    EXPECT_FLOAT_EQ(s.character()->x(), s.homeX());
    EXPECT_FLOAT_EQ(s.character()->y(), 650);
    EXPECT_FALSE(s.character()->touchable());
    EXPECT_EQ(s.theme(), "savanna");
}

TEST_F(SavannaTest, TheMascotShowsThreeThenFourThenFiveStrikesAndTheRightRepeatWins) {
    open();
    ASSERT_TRUE(waitForPhase(MiniGameSavanna::PHASE_SHOWING, 5));
    const auto seq = sequence();
    ASSERT_EQ(seq.size(), 5u);
    for (int turn = 3; turn <= 5; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(minigameState()["shown"], turn);
        // A strike during the mascot's turn is not heard.
        strike("green");
        EXPECT_EQ(minigameState()["progress"], 0);
        ASSERT_TRUE(reachRepeating());
        EXPECT_EQ(game().danceStep(), turn);
        EXPECT_EQ(sequence(), seq) << "drawn once per game";
        for (int i = 0; i < turn; ++i) {
            strike(seq[i]);
            EXPECT_EQ(minigameState()["progress"], i + 1 < turn || turn == 5 ? i + 1 : 0);
        }
        if (turn < 5) {
            EXPECT_EQ(phase(), MiniGameSavanna::PHASE_SHOWING);
            // After the turn's last strike, touches are ignored.
            EXPECT_FALSE(game().takingTouches());
        }
    }
    EXPECT_EQ(minigameState()["result"], "won");
    EXPECT_FALSE(game().defeat());
    ASSERT_TRUE(waitUntil([&] { return game().rain() != nullptr; }, 1));
    ASSERT_TRUE(waitForPhase(app::AMinigame::PHASE_ENDING, 2));
    EXPECT_EQ(minigameState()["defeat"], false);
}

TEST_F(SavannaTest, AWrongFirstStrikeLosesAtOnceWithLightningAndADefeat) {
    open();
    ASSERT_TRUE(reachRepeating());
    const auto seq = sequence();
    strike(seq[0] == "red" ? "green" : "red");
    EXPECT_EQ(minigameState()["result"], "lost");
    EXPECT_TRUE(game().defeat());
    EXPECT_FALSE(game().takingTouches());
    ASSERT_TRUE(game().character()->striking());
    // The lightning flickers, then the mascot spins away into the sky.
    ASSERT_TRUE(waitUntil([&] { return game().character()->lightning()->alpha() == 1; }, 0.2));
    ASSERT_TRUE(waitForPhase(app::AMinigame::PHASE_ENDING, 3));
    EXPECT_LT(game().character()->clip()->y(), -1000);
    EXPECT_EQ(minigameState()["defeat"], true);
}

TEST_F(SavannaTest, TheSameDrumSeveralTimesInARowIsRepeatedEachTime) {
    open();
    // Set while the screen still fades in, before the start draws one.
    ASSERT_EQ(phase(), app::AMinigame::PHASE_INTRO);
    game().setSequence({2, 2, 2, 0, 0});
    ASSERT_TRUE(reachRepeating());
    EXPECT_EQ(sequence(), (std::vector<std::string>{"blue", "blue", "blue", "red", "red"}));
    strike("blue");
    EXPECT_EQ(minigameState()["progress"], 1);
    EXPECT_TRUE(game().takingTouches());
    strike("blue");
    EXPECT_EQ(minigameState()["progress"], 2);
    strike("blue");
    EXPECT_EQ(minigameState()["shown"], 4);
    ASSERT_TRUE(reachRepeating());
    strike("blue");
    strike("blue");
    strike("blue");
    // Blue once more where red was shown: lost.
    strike("blue");
    EXPECT_EQ(minigameState()["result"], "lost");
}

TEST_F(SavannaTest, PausingDuringTheMascotsTurnGoesOnWithTheTimeLeft) {
    open();
    ASSERT_TRUE(waitForPhase(MiniGameSavanna::PHASE_SHOWING, 5));
    ASSERT_TRUE(waitUntil([&] { return game().danceStep() == 1; }, 2));
    host->advanceFrames(30);
    game().pause();
    host->advanceFrames(300);
    EXPECT_EQ(game().danceStep(), 1);
    game().resume();
    // Half a second was left before the next strike.
    host->advanceFrames(24);
    EXPECT_EQ(game().danceStep(), 1);
    host->advanceFrames(12);
    EXPECT_EQ(game().danceStep(), 2);
}

TEST_F(SavannaTest, ADrumLightsUpTintsAndReturnsToItsColour) {
    open();
    app::ASavannaTomtom& red = *game().drum(0);
    const std::uint32_t base = red.tint();
    red.lightUp();
    EXPECT_EQ(red.tint(), app::ASavannaTomtom::RED_COLOR);
    EXPECT_EQ(red.lights(), 1);
    host->advanceFrames(12);
    // Struck again while tinted: back to the base colour, tinted again 0.05 s later.
    red.lightUp();
    EXPECT_EQ(red.tint(), base);
    host->advanceFrames(4);
    EXPECT_EQ(red.tint(), app::ASavannaTomtom::RED_COLOR);
    host->advanceFrames(90);
    EXPECT_EQ(red.tint(), base);
    EXPECT_EQ(red.lights(), 0);
}

TEST_F(SavannaTest, TheScriptsOfTheWinAndTheLossPass) {
    for (const char* name : {"savanna_win.script", "savanna_wrong.script"}) {
        SCOPED_TRACE(name);
        bootMinigame("Savanna");
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_MINIGAME, 30));
        ASSERT_TRUE(waitUntil([&] { return savanna() && !sequence().empty(); }, 5));
        run(filled(name));
    }
}

TEST_F(SavannaTest, TheWinScriptPassesInASmallWindowInChinese) {
    bootMinigame("Savanna", 480, 320, "zh");
    ASSERT_TRUE(waitForScreen(app::Game::SCREEN_MINIGAME, 30));
    ASSERT_TRUE(waitUntil([&] { return savanna() && !sequence().empty(); }, 5));
    run(filled("savanna_win.script"));
}
