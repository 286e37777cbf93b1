// A load asked for while another runs (the screen loader leaving a level whose question's pictures are
// still loading) waits for it and then loads its own files, instead of stopping the game.
#include "app/support/GameFixture.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LoadsInTurnTest : public GameFixture {
protected:
    LoadsInTurnTest() : GameFixture("mundora-loads-in-turn", DataDir::FreshPerTest) {}
};

TEST_F(LoadsInTurnTest, ASecondLoadWaitsForTheFirstAndLoadsItsOwnFiles) {
    boot();
    ASSERT_TRUE(waitForScreen(app::Game::SCREEN_TITLE, 30));
    auto assets = app::GameContext::assets();
    ASSERT_NE(assets, nullptr);
    std::vector<std::string> order;
    assets->enqueue("textures/1x/game/flags/japan_flag.png", true);
    assets->loadQueue([&](double ratio) {
        if (ratio < 1) return;
        order.push_back("first");
        // One more, asked for when the first one ends: it comes after the one already waiting.
        assets->enqueue("textures/1x/game/flags/kenya_flag.png", true);
        assets->loadQueue([&](double r) {
            if (r >= 1) order.push_back("third");
        });
    });
    assets->enqueue("textures/1x/game/flags/peru_flag.png", true);
    ASSERT_NO_THROW(assets->loadQueue([&](double ratio) {
        if (ratio >= 1) order.push_back("second");
    }));
    for (int i = 0; i < 600 && order.size() < 3; ++i) host->advanceFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    for (const char* texture : {"japan_flag", "peru_flag", "kenya_flag"})
        EXPECT_NE(assets->getTexture(texture), nullptr) << texture;

    // A load of nothing while another runs still ends, after it.
    order.clear();
    assets->enqueue("textures/1x/game/flags/chile_flag.png", true);
    assets->loadQueue([&](double ratio) {
        if (ratio >= 1) order.push_back("pictures");
    });
    assets->loadQueue([&](double ratio) {
        if (ratio >= 1) order.push_back("nothing");
    });
    for (int i = 0; i < 600 && order.size() < 2; ++i) host->advanceFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"pictures", "nothing"}));
    EXPECT_NE(assets->getTexture("chile_flag"), nullptr);
}

}  // namespace
