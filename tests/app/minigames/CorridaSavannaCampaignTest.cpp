// Corrida and Savanna in the campaign: a level whose record names one leads to it by its "next"
// button, and the game's end leads to the world map; and the corrida script run by the game binary
// (`mundora --headless --minigame Corrida --script FILE`).
#include "MinigameFixture.h"

#include "app/minigames/savanna/MiniGameSavanna.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Boots the host on a campaign level whose catalogue entry is patched to name a minigame, then
// plays through it with text scripts. A boot must come first, because the shared script prefix
// starts inside that level and finishes once the minigame screen is up. Each test then plays its
// own game and checks the state left on the world map. A separate test launches the built binary
// as a child process and judges it by exit status.
class CorridaSavannaCampaignTest : public MinigameFixture {
protected:
    engine::HostOptions options(int width, int height, const std::string& lang) const override {
        engine::HostOptions o = MinigameFixture::options(width, height, lang);
        o.level = minigames::BASEBALL_AFTER;
        // The level has to be the entry point here, so no minigame may be set to open directly.
        o.minigame.reset();
        return o;
    }
    /// `mundora --level 0` on the tests' catalogue, its level followed by `minigame`.
    void bootLevelFollowedBy(const std::string& minigame) {
        // The callback edits a copy of the catalogue, so the minigame named for one boot does not
        // carry over to the next.
        boot(1024, 768, "en", appDir(), [this, minigame](app::Game&) {
            probe::writeProgress(recordsDir(), probe::progress(minigames::BASEBALL_AFTER));
            nlohmann::json c = minigames::catalogue();
            c["levels"][minigames::BASEBALL_AFTER]["minigame"] = minigame;
            app::LevelManager::prepare(c, nullptr);
            ProbeLevel::install();
        });
    }
    std::string levelUpToNext() const {
        const std::string campaign = minigames::script("campaign_baseball.script");
        const std::string cut = "wait-for screen screenMinigame 10\n";
        // Adding the length of the cut keeps the wait itself in the prefix. The line must stand in
        // the campaign script word for word, newline included.
        return campaign.substr(0, campaign.find(cut) + cut.size());
    }
};

}  // namespace

TEST_F(CorridaSavannaCampaignTest, ALevelFollowedByCorridaLeadsToItAndItsEndToTheWorldMap) {
    bootLevelFollowedBy("Corrida");
    run(levelUpToNext());
    run("expect state minigame.theme \"corrida\"\n"
        "wait-for state minigame.phase \"playing\" 5\n"
        "drag 100 400 700 400 0.3\n"
        "wait-for state minigame.phase \"ending\" 30\n"
        "expect state minigame.defeat false\n"
        "wait-for screen screenWorldMap 10\n"
        "expect state progress.currentLevel 1\n"
        "expect state global.currentTheme null\n");
    EXPECT_EQ(state()["finishedLevel"]["unlockNextLevel"], true);
}

TEST_F(CorridaSavannaCampaignTest, ALevelFollowedBySavannaLeadsToItAndItsEndToTheWorldMap) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        bootLevelFollowedBy("Savanna");
        run(levelUpToNext());
        run("expect state minigame.theme \"savanna\"\nwait-for state minigame.phase \"repeating\" 12\n");
        const nlohmann::json m = minigameState();
        const std::string first = m["sequence"][0];
        if (win) {
            std::string taps;
            // The sequence is read once and replayed as growing prefixes: 3, 4, then 5 taps, 12 in
            // all. Round 3 needs no wait because the script above already reached "repeating".
            for (int n = 3; n <= 5; ++n) {
                if (n > 3) taps += "wait-for state minigame.phase \"repeating\" 12\n";
                for (int i = 0; i < n; ++i)
                    taps += "tap-object tomtom_" + m["sequence"][i].get<std::string>() + "\n";
            }
            run(taps + "expect state minigame.result \"won\"\n");
        } else {
            // Picks a colour that differs from the first of the sequence: blue if it is red,
            // otherwise red. This single wrong tap ends the game.
            run("tap-object tomtom_" + std::string(first == "red" ? "blue" : "red") +
                "\nexpect state minigame.result \"lost\"\nexpect state minigame.defeat true\n");
        }
        run("wait-for state minigame.phase \"ending\" 5\n"
            "wait-for screen screenWorldMap 10\n"
            "expect state progress.currentLevel 1\n"
            "expect state global.currentTheme null\n");
    }
}

TEST(CorridaBinary, TheFastStrokeScriptPassesInTheGameBinary) {
    const fs::path dir = fs::path(::testing::TempDir()) / probe::processUnique("mundora-corrida-binary");
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
    for (const char* script : {"corrida_fast.script", "corrida_slow.script"}) {
        SCOPED_TRACE(script);
        // Each script starts from an empty data directory, so nothing saved by the first run
        // reaches the second.
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        const std::string cmd = "'" + binary.string() + "' --headless --data-dir '" +
                                (dir / "data").string() + "' --minigame Corrida --script '" +
                                std::string(MUNDORA_TEST_DATA_DIR) + "/" + script + "' > '" +
                                (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
        // The result is a wait status, so WIFEXITED must hold before the exit code means anything.
        const int status = std::system(cmd.c_str());
        std::stringstream err;
        err << std::ifstream(dir / "err.txt").rdbuf();
        const std::string log = err.str();
        // Shows at most the last 3000 characters: a log of 5000 starts at 2000, one of 1200 at 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }
    fs::remove_all(dir);
}
