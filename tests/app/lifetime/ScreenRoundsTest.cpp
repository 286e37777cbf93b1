// The game's flows run round after round must leave nothing behind: each screen that goes is
// destroyed, and the figures of the census come back to the same values at the same place.
#include "LifetimeFixture.h"

#include "app/support/ProbeCatalogue.h"

#include <functional>
#include <string>
#include <vector>

using app::Game;
using app::GameContext;

namespace {

class ScreenRoundsTest : public LifetimeFixture {
protected:
    std::weak_ptr<engine::DisplayObject> activeScreen() {
        auto* s = nav().activeScreen();
        return s ? s->sharedAs() : nullptr;
    }

    /// Title -> world map -> title; the census at the world map and back on the title.
    struct Round {
        Census worldMap, title;
    };
    Round round() {
        Round r;
        std::weak_ptr<engine::DisplayObject> title = activeScreen();
        // The player's way: the play button fades the buttons out on the game clock, then asks.
        EXPECT_TRUE(host->tapObject("playButton"));
        EXPECT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        settle();
        EXPECT_TRUE(title.expired()) << "the title screen outlived its departure";
        r.worldMap = census();
        std::weak_ptr<engine::DisplayObject> map = activeScreen();
        raise(Game::BACK_TO_TITLE);
        EXPECT_TRUE(waitForScreen(Game::SCREEN_TITLE));
        settle();
        EXPECT_TRUE(map.expired()) << "the world map screen outlived its departure";
        r.title = census();
        return r;
    }
};

TEST_F(ScreenRoundsTest, TitleToWorldMapAndBackComesBackToTheSameFigures) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    settle();
    const Census first = census();
    EXPECT_EQ(first.disposedAlive, 0) << first;

    // The first round may create what lives for the whole run (the shared atlases' users, caches);
    // from then on every round must land on the same figures.
    const Round reference = round();
    EXPECT_EQ(reference.title.disposedAlive, 0) << reference.title;
    EXPECT_EQ(reference.worldMap.disposedAlive, 0) << reference.worldMap;
    EXPECT_TRUE(reference.title.sameAssetsAs(first))
        << "first title: " << first << "\nback on the title: " << reference.title;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 2));
        const Round r = round();
        EXPECT_TRUE(r.worldMap.sameObjectsAs(reference.worldMap))
            << "then: " << reference.worldMap << "\nnow:  " << r.worldMap << "\n"
            << classDifference(reference.worldMap, r.worldMap);
        EXPECT_TRUE(r.worldMap.sameAssetsAs(reference.worldMap)) << reference.worldMap << "\n" << r.worldMap;
        EXPECT_TRUE(r.title.sameObjectsAs(reference.title))
            << "then: " << reference.title << "\nnow:  " << r.title << "\n"
            << classDifference(reference.title, r.title);
        EXPECT_TRUE(r.title.sameAssetsAs(reference.title)) << reference.title << "\n" << r.title;
        EXPECT_EQ(r.title.disposedAlive, 0) << r.title;
        EXPECT_EQ(r.worldMap.disposedAlive, 0) << r.worldMap;
        // Whatever is still scheduled once the screens have settled is tied to an owner.
        for (const Census* c : {&r.title, &r.worldMap}) {
            EXPECT_EQ(c->clock.untiedTweens, 0) << *c;
            EXPECT_EQ(c->clock.untiedDelayedCalls, 0) << *c;
        }
    }
    // The title's own assets went while the world map showed, and came back with it.
    EXPECT_TRUE(GameContext::assets()->hasTextureAtlas("title"));
    EXPECT_NE(reference.worldMap.assetBytes, reference.title.assetBytes);
}

TEST_F(ScreenRoundsTest, EnteringALevelAndLeavingItComesBackToTheSameFigures) {
    // The first quiz level, unlocked: a level a gameplay of the game plays.
    constexpr int LEVEL = 1;
    probe::writeProgress(recordsDir(), probe::progress(LEVEL));
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    Census reference;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        raise(Game::CHOOSE_LEVEL, LEVEL);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
        settle(1);
        std::weak_ptr<engine::DisplayObject> level = activeScreen();
        raise(Game::BACK_TO_WORLDMAP);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        settle();
        EXPECT_TRUE(level.expired()) << "the game screen outlived its departure";
        const Census map = census();
        EXPECT_EQ(map.disposedAlive, 0) << map;
        if (i == 0) {
            reference = map;
            continue;
        }
        EXPECT_TRUE(map.sameObjectsAs(reference)) << reference << "\n"
                                                  << map << "\n"
                                                  << classDifference(reference, map);
        EXPECT_TRUE(map.sameAssetsAs(reference)) << reference << "\n" << map;
    }
}

TEST_F(ScreenRoundsTest, GoingToTheBackgroundDuringAScreenChangeLeavesNothingBehind) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    settle();
    // One plain round first, so that both sides start from the run's steady figures.
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    settle();
    const Census mapBefore = census();
    raise(Game::BACK_TO_TITLE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    settle();
    const Census titleBefore = census();

    // Away while the play button fades out (the game clock stops with the background), and while
    // the loading screen shows, at several moments of the load.
    struct Moment {
        bool byTap;
        int framesBeforeLeaving;
    };
    for (const Moment m :
         {Moment{true, 0}, Moment{true, 5}, Moment{false, 0}, Moment{false, 2}, Moment{false, 10}}) {
        SCOPED_TRACE(std::string(m.byTap ? "tap" : "event") + ", background after " +
                     std::to_string(m.framesBeforeLeaving) + " frames");
        if (m.byTap)
            ASSERT_TRUE(host->tapObject("playButton"));
        else
            raise(Game::SELECT_GAME_MODE);
        host->advanceFrames(m.framesBeforeLeaving);
        host->background();
        host->advanceTime(1.5);
        host->foreground();
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        settle();
        EXPECT_TRUE(GameContext::gameClockAttached());
        const Census map = census();
        EXPECT_TRUE(map.sameObjectsAs(mapBefore)) << mapBefore << "\n"
                                                  << map << "\n"
                                                  << classDifference(mapBefore, map);
        EXPECT_TRUE(map.sameAssetsAs(mapBefore)) << mapBefore << "\n" << map;

        raise(Game::BACK_TO_TITLE);
        host->background();
        host->advanceTime(0.5);
        host->foreground();
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
        settle();
        const Census title = census();
        EXPECT_TRUE(title.sameObjectsAs(titleBefore)) << titleBefore << "\n"
                                                      << title << "\n"
                                                      << classDifference(titleBefore, title);
        EXPECT_TRUE(title.sameAssetsAs(titleBefore)) << titleBefore << "\n" << title;
        EXPECT_EQ(title.disposedAlive, 0) << title;
        EXPECT_FALSE(framework::SoundEngine::instance().muted());
    }
}

// The run may end at any moment (the player closes the game): whatever it is doing, the fixture's
// tear-down then finds no display object left, and the sanitizers no call into a dead one.
class RunEndTest;

struct EndMoment {
    std::string name;
    std::function<void(RunEndTest&)> reach;
};

class RunEndTest : public ScreenRoundsTest, public ::testing::WithParamInterface<EndMoment> {
public:
    void firstFrames(int frames) { host->advanceFrames(frames); }
    void startLeavingTitle(int frames) {
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
        raise(Game::SELECT_GAME_MODE);
        host->advanceFrames(frames);
    }
    void goAway() { host->background(); }
};

TEST_P(RunEndTest, EndingTheRunLeavesNoObjectBehind) {
    boot();
    GetParam().reach(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, RunEndTest,
    ::testing::Values(EndMoment{"duringTheFirstLoad", [](RunEndTest& t) { t.firstFrames(3); }},
                      EndMoment{"onTheLoadingScreen", [](RunEndTest& t) { t.startLeavingTitle(2); }},
                      EndMoment{"laterInTheLoad", [](RunEndTest& t) { t.startLeavingTitle(20); }},
                      EndMoment{"inTheBackgroundDuringALoad",
                                [](RunEndTest& t) {
                                    t.startLeavingTitle(5);
                                    t.goAway();
                                }}),
    [](const ::testing::TestParamInfo<EndMoment>& info) { return info.param.name; });

}  // namespace
