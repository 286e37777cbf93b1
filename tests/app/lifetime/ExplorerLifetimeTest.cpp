// The map explorer opened from the title, zoomed by a tap, a pinch and the wheel, then left for the
// title: the explorer and its map go, and the title comes back to its figures.
#include "LifetimeFixture.h"

#include "app/MapExplorer.h"
#include "app/screens/explore/ScreenExploreMap.h"

#include "framework/display/KelvoScreen.h"

using app::Game;
using app::ScreenExploreMap;

namespace {

class ExplorerLifetimeTest : public LifetimeFixture {
protected:
    void openExplorer() {
        if (!nav().hasScreen(ScreenExploreMap::ID))
            nav().addScreen(ScreenExploreMap::ID, framework::KelvoScreen::createNavigatorItem(
                                                      framework::KelvoScreen::factoryOf<ScreenExploreMap>()));
        loader().setAssetsForScreen(ScreenExploreMap::ID, app::MapExplorer::assets());
        loader().loadScreen(nullptr, ScreenExploreMap::ID);
    }
};

TEST_F(ExplorerLifetimeTest, LeavingTheZoomedExplorerForTheTitleLeavesNothingBehind) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    settle();

    Census reference;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("visit " + std::to_string(i + 1));
        openExplorer();
        ASSERT_TRUE(waitForScreen(ScreenExploreMap::ID));
        settle(1);
        ASSERT_NE(ScreenExploreMap::current(), nullptr);
        std::weak_ptr<engine::DisplayObject> explorer = ScreenExploreMap::current()->sharedAs();

        // A country tapped (zoom and blink), the pinch, the outlines, the wheel; leave while the wheel's zoom
        // runs.
        host->tap(517.87f, 346.54f);
        host->advanceTime(3);
        host->keyBack();
        host->advanceTime(3);
        host->pinch(600, 350, 40, 240, 0.5);
        host->advanceTime(0.5);
        EXPECT_TRUE(host->tapObject("outlinesButton"));
        host->advanceFrames(2);
        host->wheel(517.87f, 346.54f, 1);
        host->advanceFrames(3);

        loader().loadScreen(nullptr, Game::SCREEN_TITLE);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
        settle();
        EXPECT_TRUE(explorer.expired()) << "the explorer outlived its departure";
        EXPECT_EQ(ScreenExploreMap::current(), nullptr);
        const Census title = census();
        EXPECT_EQ(title.disposedAlive, 0) << title;
        if (i == 0) {
            // The first visit may fill what lives for the run (the geography's caches).
            reference = title;
            continue;
        }
        EXPECT_TRUE(title.sameObjectsAs(reference)) << "then: " << reference << "\nnow:  " << title << "\n"
                                                    << classDifference(reference, title);
        EXPECT_TRUE(title.sameAssetsAs(reference)) << reference << "\n" << title;
    }
}

}  // namespace
