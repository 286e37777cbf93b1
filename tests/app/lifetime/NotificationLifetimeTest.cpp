// Achievement banners live above every screen, in a queue of their own: they must survive a screen
// change, go once hidden, and not outlive the run that showed them.
#include "LifetimeFixture.h"

#include "app/game/achievements/Notification.h"

#include <vector>

using app::Game;
using app::Notification;

namespace {

// Runs banners through the real game and checks who keeps them alive. Each test boots, waits for
// the title and calls fadeIn on new banners, after which the static Notification::queue() counts
// both the showing banner and the waiting ones. Banners move on only as the host advances time, so
// each check follows an advanceTime or a direct disposal.
class NotificationLifetimeTest : public LifetimeFixture {
protected:
    void toWorldMapAndBack() {
        raise(Game::SELECT_GAME_MODE);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        raise(Game::BACK_TO_TITLE);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    }
};

TEST_F(NotificationLifetimeTest, BannersShownAcrossAScreenChangeGoOnceHidden) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    // A full round comes before the census, so that whatever a first visit creates is already
    // counted in both figures compared.
    toWorldMapAndBack();
    settle();
    const Census before = census();

    // Weak pointers watch the banners without owning them; the block below drops the test's own
    // references, so from there only the game keeps them alive.
    std::weak_ptr<Notification> first, second;
    {
        auto a = std::make_shared<Notification>("First", "one");
        auto b = std::make_shared<Notification>("Second", "two");
        a->fadeIn();
        b->fadeIn();
        first = a;
        second = b;
    }
    host->advanceTime(0.5);
    ASSERT_FALSE(first.expired());
    ASSERT_NE(first.lock()->stage(), nullptr) << "the first banner shows";
    toWorldMapAndBack();
    // Stops as soon as the queue is empty, or after 60 steps of 0.25 s.
    for (double t = 0; t < 15 && !Notification::queue().empty(); t += 0.25) host->advanceTime(0.25);
    EXPECT_TRUE(Notification::queue().empty());
    settle();
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    const Census after = census();
    EXPECT_TRUE(after.sameObjectsAs(before)) << before << "\n"
                                             << after << "\n"
                                             << classDifference(before, after);
    EXPECT_EQ(after.disposedAlive, 0) << after;
}

TEST_F(NotificationLifetimeTest, ABannerDisposedFromOutsideLeavesTheQueueAndTheNextOneShows) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    std::vector<std::shared_ptr<Notification>> banners;
    for (const char* title : {"Showing", "Next", "Waiting"}) {
        banners.push_back(std::make_shared<Notification>(title, ""));
        banners.back()->fadeIn();
    }
    host->advanceTime(0.5);
    ASSERT_EQ(Notification::queue().size(), 3u);

    // A waiting banner leaves the queue at once, 3 to 2 with no time passing; the showing one is
    // given half a second before the count.
    banners[2]->dispose();
    EXPECT_EQ(Notification::queue().size(), 2u);
    banners[0]->removeFromParent(true);
    host->advanceTime(0.5);
    ASSERT_EQ(Notification::queue().size(), 1u);
    EXPECT_EQ(Notification::queue().front(), banners[1]);
    EXPECT_NE(banners[1]->stage(), nullptr) << "the next banner shows";
    banners.clear();
    for (double t = 0; t < 10 && !Notification::queue().empty(); t += 0.25) host->advanceTime(0.25);
    EXPECT_TRUE(Notification::queue().empty());
}

TEST_F(NotificationLifetimeTest, BannersStillQueuedWhenTheRunEndsGoWithIt) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    // Each temporary pointer dies with its statement, so the size of 2 below shows the game holds
    // the banners itself.
    for (const char* title : {"Showing", "Waiting"}) std::make_shared<Notification>(title, "")->fadeIn();
    host->advanceTime(0.5);
    ASSERT_EQ(Notification::queue().size(), 2u);
    // The fixture's tear-down ends the run and checks that no display object is left.
}

}  // namespace
