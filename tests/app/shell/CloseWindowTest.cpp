// Closing the window while a screen loads ends the run at once and cleanly.
#include "app/support/GameFixture.h"

#include "engine/store/PersistentStore.h"

#include <fstream>
#include <sstream>

using app::Game;

namespace {

class CloseWindowTest : public GameFixture {
protected:
    CloseWindowTest() : GameFixture("mundora-close", DataDir::FreshPerTest) {}
};

TEST_F(CloseWindowTest, ClosingDuringALoadEndsTheRunAndLeavesAWholeRecord) {
    struct Case {
        const char* name;
        bool firstLoad;  // the start-up's own load, else the world map's after Play
    };
    for (const Case c : {Case{"during the first load", true}, Case{"during the world map's load", false}}) {
        SCOPED_TRACE(c.name);
        boot();
        if (!c.firstLoad) {
            ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
            raise(Game::SELECT_GAME_MODE);
        }
        for (int i = 0; i < 600 && !loader().loading(); ++i) host->advanceFrame();
        host->advanceFrames(2);
        ASSERT_TRUE(loader().loading());
        std::ostringstream out, err;
        EXPECT_EQ(host->runScriptText("window close\nwait-for screen screenWorldMap 30\n", out, err), 0)
            << err.str();
        EXPECT_TRUE(host->quitRequested());
        EXPECT_TRUE(loader().loading()) << "the run stopped in the middle of the load";
        shutdown();
        // Whatever was written is whole JSON.
        const auto file = engine::PersistentStore(dataDir).fileFor(app::LevelManager::LEVELS_SHARED_OBJECT);
        if (std::filesystem::exists(file)) {
            std::ifstream in(file);
            EXPECT_TRUE(nlohmann::json::accept(in));
        }
    }
}

}  // namespace
