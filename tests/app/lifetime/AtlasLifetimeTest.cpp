// The atlas visited from the title: cards, an element's zoom, a card changed while its pictures load,
// the wheel; leaving while a zoom runs. The atlas, its map and its pictures go, and the title comes
// back to its figures.
#include "LifetimeFixture.h"

#include "app/screens/atlas/ScreenAtlas.h"

using app::Game;
using app::ScreenAtlas;

namespace {

class AtlasLifetimeTest : public LifetimeFixture {};

TEST_F(AtlasLifetimeTest, AVisitToTheAtlasLeavesNothingBehind) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    settle();

    Census reference;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("visit " + std::to_string(i + 1));
        ASSERT_TRUE(host->tapObject("atlasButton"));
        ASSERT_TRUE(waitForScreen(Game::SCREEN_ATLAS));
        settle(1);
        ScreenAtlas* atlas = ScreenAtlas::current();
        ASSERT_NE(atlas, nullptr);
        std::weak_ptr<engine::DisplayObject> screen = atlas->sharedAs();

        atlas->showCountry("france");
        host->advanceTime(3);
        EXPECT_TRUE(host->tapObject("atlasElement_eiffel_tower"));
        host->advanceTime(3);
        EXPECT_TRUE(host->tapObject("atlasWorldButton"));
        host->advanceTime(3);
        // A card changed while its pictures load, then a territory.
        atlas->showCountry("brazil");
        host->advanceFrames(1);
        EXPECT_TRUE(host->tapObject("atlasCardClose"));
        host->advanceFrames(1);
        atlas->showCountry("greenland");
        host->advanceTime(2);
        atlas->showCountry("japan");
        host->advanceFrames(2);
        host->wheel(300, 300, 1);
        host->advanceFrames(3);

        // Leave with Japan's pictures loading and the wheel's zoom running.
        host->keyBack();
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
        settle();
        EXPECT_TRUE(screen.expired()) << "the atlas outlived its departure";
        EXPECT_EQ(ScreenAtlas::current(), nullptr);
        const Census title = census();
        EXPECT_EQ(title.disposedAlive, 0) << title;
        if (i == 0) {
            reference = title;
            continue;
        }
        EXPECT_TRUE(title.sameObjectsAs(reference)) << "then: " << reference << "\nnow:  " << title << "\n"
                                                    << classDifference(reference, title);
        EXPECT_TRUE(title.sameAssetsAs(reference)) << reference << "\n" << title;
    }
}

}  // namespace
