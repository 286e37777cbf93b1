// Screen loads asked for while another runs (a timer at the end of a level, a tween, a quick second
// tap): the game ends on the newest screen, with the same figures as when that screen is reached
// the ordinary way, and nothing of the replaced screens is left.
#include "LifetimeFixture.h"

#include <string>
#include <vector>

using app::Game;

namespace {

class OverlappingLoadsTest : public LifetimeFixture {
protected:
    app::StoreAssets& store() {
        return *std::dynamic_pointer_cast<app::StoreAssets>(app::GameContext::assets());
    }

    /// Frames until the running load's files are in and only the delay before its screen remains.
    bool waitForFiles() {
        for (int i = 0; i < 600; ++i) {
            if (loader().loading() && !store().store().isLoading()) return true;
            host->advanceFrame();
        }
        return false;
    }
};

TEST_F(OverlappingLoadsTest, TheNewestScreenShowsWithTheFiguresOfAnOrdinaryVisit) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    settle();
    // The figures of each screen reached the ordinary way, after one round for the run's own.
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    settle();
    raise(Game::BACK_TO_TITLE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    settle();
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    settle();
    const Census worldMap = census();
    raise(Game::BACK_TO_TITLE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    settle();
    const Census title = census();

    // Each step asks for a screen, lets frames pass, or waits for the running load's files (so the
    // next request comes during the delay before its screen). Every case starts on the title.
    struct Step {
        const char* screen;  // null: no request
        int frames;
        bool untilFiles;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* end;
    };
    const char* T = Game::SCREEN_TITLE;
    const char* W = Game::SCREEN_WORLDMAP;
    const char* G = Game::SCREEN_GAME;
    for (const Case& c : {
             Case{"two, the second while the files load", {{W, 2, false}, {G, 2, false}, {W, 0, false}}, W},
             Case{"two, the second during the delay", {{G, 0, true}, {W, 0, false}}, W},
             Case{"back to the screen left", {{W, 3, false}, {T, 0, false}}, T},
             Case{"three while the files load", {{W, 1, false}, {G, 1, false}, {T, 0, false}}, T},
             Case{"three over two loads",
                  {{W, 1, false}, {G, 0, false}, {nullptr, 0, true}, {T, 0, false}},
                  T},
             Case{"three, the last during a delay",
                  {{G, 0, true}, {W, 0, false}, {nullptr, 0, true}, {T, 0, false}},
                  T},
         }) {
        SCOPED_TRACE(c.what);
        std::weak_ptr<engine::DisplayObject> left = nav().activeScreen()->sharedAs();
        std::vector<std::weak_ptr<engine::DisplayObject>> loadingScreens;
        for (const Step& step : c.steps) {
            if (step.screen) {
                // As a timer of the game would: straight to the loader, whatever shows.
                ASSERT_NO_THROW(loader().loadScreen(nullptr, step.screen));
                if (nav().activeScreen()) loadingScreens.push_back(nav().activeScreen()->sharedAs());
            }
            host->advanceFrames(step.frames);
            if (step.untilFiles) {
                ASSERT_TRUE(waitForFiles());
            }
            EXPECT_EQ(screen(), Game::SCREEN_LOADING);
        }
        ASSERT_TRUE(waitForScreen(c.end));
        EXPECT_EQ(loader().lastLoadedScreen(), c.end);
        EXPECT_EQ(loader().waitingScreen(), "");
        settle();

        const Census now = census();
        const Census& reference = std::string(c.end) == W ? worldMap : title;
        EXPECT_EQ(now.disposedAlive, 0) << now;
        EXPECT_TRUE(now.sameObjectsAs(reference))
            << "ordinary: " << reference << "\nnow:      " << now << "\n"
            << classDifference(reference, now);
        EXPECT_TRUE(now.sameAssetsAs(reference)) << "ordinary: " << reference << "\nnow:      " << now;
        for (const auto& gone : loadingScreens)
            EXPECT_TRUE(gone.expired()) << "a loading screen outlived its load";
        EXPECT_TRUE(left.expired()) << "the title outlived its departure";

        if (std::string(c.end) != T) {
            raise(Game::BACK_TO_TITLE);
            ASSERT_TRUE(waitForScreen(T));
            settle();
        }
    }
}

}  // namespace
