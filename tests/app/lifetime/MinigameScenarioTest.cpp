// Minigames played whole by script, as a tester plays them: a level of the test catalogue followed by
// Baseball, entered by `--level 0`, then Baseball with each of its endings, and Baseball left through
// the pause menu. Round after round the census at the world map comes back to the same figures, and
// nothing of a minigame is left once its screen is gone.
#include "LifetimeFixture.h"

#include "app/support/ProbeCatalogue.h"
#include "app/support/ProbeGameplay.h"

#include "app/screens/ScreenMinigame.h"

#include <sstream>
#include <string>

using app::Game;

namespace {

class MinigameScenarioTest : public LifetimeFixture {
protected:
    MinigameScenarioTest() : LifetimeFixture(probe::processUnique("mundora-minigame-scenario-data")) {}

    void TearDown() override {
        LifetimeFixture::TearDown();
        ProbeLevel::uninstall();
        std::filesystem::remove_all(recordsDir());
    }

    engine::HostOptions options(int width, int height, const std::string& lang) const override {
        engine::HostOptions o = LifetimeFixture::options(width, height, lang);
        o.level = 0;
        return o;
    }

    /// `mundora --level 0` on the tests' catalogue, its first level followed by Baseball.
    void bootOnLevel() {
        engine::Rng::seed(7);
        GameFixture::boot(1024, 768, "en", appDir(), [this](Game&) {
            probe::writeProgress(recordsDir(), probe::progress(0));
            nlohmann::json catalogue = probe::catalogue();
            catalogue["levels"][0]["minigame"] = "Baseball";
            app::LevelManager::prepare(catalogue, nullptr);
            ProbeLevel::install();
        });
    }

    void run(const std::string& script) {
        std::ostringstream out, err;
        ASSERT_EQ(host->runScriptText(script, out, err), 0) << err.str();
    }

    std::weak_ptr<engine::DisplayObject> activeScreen() {
        auto* s = nav().activeScreen();
        return s ? s->sharedAs() : nullptr;
    }

    void expectSameFigures(const Census& reference, const Census& now) {
        EXPECT_EQ(now.disposedAlive, 0) << now;
        EXPECT_TRUE(now.sameObjectsAs(reference)) << reference << "\n"
                                                  << now << "\n"
                                                  << classDifference(reference, now);
        EXPECT_TRUE(now.sameAssetsAs(reference)) << reference << "\n" << now;
    }
};

// The level: three right answers, "next".
const char* const LEVEL = R"(
wait-for object probeRight 5
tap-object probeRight
tap-object probeRight
tap-object probeRight
wait-for object probePanelValue 5
tap-object nextButton
wait-for screen screenMinigame 10
expect state minigame.theme "baseball"
)";

// Each way a Baseball ends, from its screen to the world map.
const char* const ENDINGS[] = {
    R"(
wait-for state minigame.ballOnTarget "centre" 15
tap 640 700
expect state minigame.hit "centre"
wait-for screen screenWorldMap 10
)",
    R"(
wait-for state minigame.ballOnTarget "edge" 15
tap 640 700
expect state minigame.hit "edge"
wait-for screen screenWorldMap 10
)",
    R"(
wait-for state minigame.phase "ending" 30
expect state minigame.pitch 3
wait-for screen screenWorldMap 10
)",
    R"(
wait-for object alertBlimboPitch 5
wait 1
tap-object pauseButton
expect state pauseMenu.open true
tap-object creditsButton
key back
tap-object leaveButton
wait-for screen screenWorldMap 10
)",
};

TEST_F(MinigameScenarioTest, ALevelThenBaseballToTheWorldMapRoundAfterRoundWhateverItsEnding) {
    bootOnLevel();
    Census reference;
    int round = 0;
    for (const char* ending : ENDINGS) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        if (round > 0) raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
        run("wait-for screen screenGame 30\n");
        run(LEVEL);
        const std::weak_ptr<engine::DisplayObject> minigame = activeScreen();
        run(ending);
        settle();
        EXPECT_TRUE(minigame.expired()) << "the minigame screen outlived its departure";
        EXPECT_EQ(app::ScreenMinigame::current(), nullptr);
        const Census map = census();
        if (round++ == 0) {
            reference = map;
            EXPECT_EQ(map.disposedAlive, 0) << map;
            continue;
        }
        expectSameFigures(reference, map);
    }
}

}  // namespace
