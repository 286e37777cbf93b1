// Plays of the drag level leave nothing behind: back on the world map after a whole play, or after
// leaving in the middle of a region from the pause menu, the census comes back to the same figures
// (objects, clock entries, listeners, the asset store with the region's pictures freed).
#include "DragLevelFixture.h"

#include "app/lifetime/LifetimeFixture.h"

#include "app/display/GlobalAnimationManager.h"

namespace {

class DragLevelLifetimeTest : public DragLevelFixture {
protected:
    Census census() {
        Census c;
        c.displayObjects = engine::DisplayObject::liveCount();
        engine::DisplayObject::forEachLive([&](const engine::DisplayObject& d) {
            ++c.byClass[d.className()];
            if (d.isDisposed()) ++c.disposedAlive;
        });
        c.clock = host->stage().clock().census();
        c.stageListeners = host->stage().listenerCount();
        c.runtimeListeners = host->runtime().listenerCount();
        c.frameTasks = host->runtime().frameTaskCount();
        c.timers = host->runtime().runningTimerCount();
        if (auto store = std::dynamic_pointer_cast<app::StoreAssets>(app::GameContext::assets())) {
            const engine::AssetReport r = store->store().report();
            c.textures = r.textures.count;
            c.atlases = r.atlases.count;
            c.sounds = r.sounds.count;
            c.objects = r.objects.count;
            c.fonts = r.fonts.count;
            c.assetBytes = r.totalBytes();
        }
        return c;
    }
    void backOnTheWorldMap() {
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_WORLDMAP, 30)) << screen();
        host->advanceTime(4);
    }
    void playToTheWorldMap() {
        ASSERT_TRUE(waitForStep("placing", 30)) << step();
        playLevel(true);
        ASSERT_TRUE(waitUntil(
            [&] { return app::EndLevelPopup::current() && app::EndLevelPopup::current()->armed(); }, 20));
        script("tap-object nextButton\n");
        backOnTheWorldMap();
    }
    void chooseLevel0() {
        raise(app::Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME, 30));
    }
};

TEST_F(DragLevelLifetimeTest, PlaysAndLeavesComeBackToTheSameFigures) {
    bootLevel(0);
    ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME, 60));
    playToTheWorldMap();
    const Census first = census();
    EXPECT_EQ(first.disposedAlive, 0) << first;
    EXPECT_TRUE(app::GlobalAnimationManager::instance().ticks().empty());

    chooseLevel0();
    playToTheWorldMap();
    const Census second = census();
    EXPECT_TRUE(second.sameObjectsAs(first)) << "first: " << first << "\nsecond: " << second << "\n"
                                             << classDifference(first, second);
    EXPECT_TRUE(second.sameAssetsAs(first)) << "first: " << first << "\nsecond: " << second;

    // Left in the middle of a region, with its pictures loaded and a hint on a mark.
    chooseLevel0();
    ASSERT_TRUE(waitForStep("placing", 30));
    const auto h = hints().front();
    dragHint(h, *snapOf(h.element));
    script("key back\nwait-for object leaveButton 5\ntap-object leaveButton\n");
    backOnTheWorldMap();
    const Census left = census();
    EXPECT_TRUE(left.sameObjectsAs(first)) << "first: " << first << "\nleft: " << left << "\n"
                                           << classDifference(first, left);
    EXPECT_TRUE(left.sameAssetsAs(first)) << "first: " << first << "\nleft: " << left;
    EXPECT_EQ(left.disposedAlive, 0);
}

}  // namespace
