// The keyboard in the pause menu: Space and Enter press Resume while it shows; Escape still resumes;
// closing the window during a level ends the run with the progress on disk intact.
#include "PauseFixture.h"

#include "engine/store/PersistentStore.h"

#include <SDL.h>

#include <fstream>
#include <sstream>

using app::Game;

namespace {

class PauseMenuKeysTest : public PauseFixture {};

TEST_F(PauseMenuKeysTest, SpaceOrEnterResumesAndTheCreditsPanelTakesNoKeyPress) {
    for (const int key : {SDLK_SPACE, SDLK_RETURN}) {
        SCOPED_TRACE(key);
        enterLevel();
        tap("pauseButton");
        ASSERT_NE(menu(), nullptr);
        host->pressKey(key);
        host->advanceFrame();
        EXPECT_EQ(level()->resumeAnswers, 1);
        EXPECT_EQ(game().pauseMenu(), nullptr);
        EXPECT_FALSE(app::GameContext::paused());

        // Paused again, with the credits in the buttons' place: Resume is not there to press.
        tap("pauseButton");
        tap("creditsButton");
        EXPECT_EQ(menuState(), (nlohmann::json{{"open", true}, {"credits", true}}));
        host->pressKey(key);
        host->advanceFrame();
        EXPECT_EQ(level()->resumeAnswers, 1);
        EXPECT_EQ(menuState()["open"], true);
        // Escape closes the credits, and the key presses Resume again.
        host->keyBack();
        host->advanceFrame();
        EXPECT_EQ(menuState(), (nlohmann::json{{"open", true}, {"credits", false}}));
        host->pressKey(key);
        host->advanceFrame();
        EXPECT_EQ(level()->resumeAnswers, 2);
        EXPECT_EQ(menuState()["open"], false);
    }
}

TEST_F(PauseMenuKeysTest, ClosingTheWindowDuringALevelEndsTheRunAndKeepsTheProgress) {
    enterLevel();
    tap("pauseButton");  // paused or not, the window closes the same way
    const auto file = engine::PersistentStore(dataDir).fileFor(app::LevelManager::LEVELS_SHARED_OBJECT);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto saved = [&] {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    };
    const nlohmann::json before = saved();
    std::ostringstream out, err;
    EXPECT_EQ(host->runScriptText("window close\nwait 10\ntap-object resumeButton\n", out, err), 0) << err.str();
    EXPECT_TRUE(host->quitRequested());
    // The game goes as at the end of any run; the record is whole and holds what was saved.
    shutdown();
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(before["currentLevel"], 0);
}

}  // namespace
