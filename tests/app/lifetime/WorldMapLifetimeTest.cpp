// The world map and the result screens left in the middle of their animations (a popup sliding in,
// the mascot's walk and a button's flash, the win screen's star bursts and timer, the lose screen's
// fades) round after round: nothing of them may outlive them, and the figures come back the same.
#include "LifetimeFixture.h"

#include "app/game/LevelManager.h"

using app::Game;

namespace {

class WorldMapLifetimeTest : public LifetimeFixture {
protected:
    bool toWorldMap() {
        raise(Game::SELECT_GAME_MODE);
        return waitForScreen(Game::SCREEN_WORLDMAP);
    }
    bool toTitle() { return waitForScreen(Game::SCREEN_TITLE); }
    bool toLevel0() {
        if (!toWorldMap()) return false;
        raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
        return waitForScreen(Game::SCREEN_GAME);
    }

    void round() {
        // A popup opening, left by the back key before it is in.
        ASSERT_TRUE(toWorldMap());
        host->advanceTime(1);
        ASSERT_TRUE(host->tapObject("levelButton0"));
        host->advanceTime(0.2);
        host->keyBack();
        ASSERT_TRUE(toTitle());

        // Back from a finished level: left while the mascot walks (and a button may flash).
        ASSERT_TRUE(toLevel0());
        app::LevelManager::instance().finishLevel(0, 1);
        raise(Game::FINISH_LEVEL);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        host->advanceTime(0.8);
        raise(Game::BACK_TO_TITLE, {}, false);
        ASSERT_TRUE(toTitle());

        // The win screen between two bursts, and the lose screen while its word grows.
        ASSERT_TRUE(toLevel0());
        raise(Game::GAME_WIN);
        ASSERT_EQ(screen(), Game::SCREEN_WIN);
        host->advanceTime(1.2);
        host->keyBack();
        ASSERT_TRUE(toTitle());
        ASSERT_TRUE(toLevel0());
        raise(Game::GAME_LOSE);
        ASSERT_EQ(screen(), Game::SCREEN_LOSE);
        host->advanceTime(0.5);
        host->tap(40, 40);
        host->keyBack();
        ASSERT_TRUE(toTitle());
        settle();
    }
};

TEST_F(WorldMapLifetimeTest, LeftInTheMiddleOfTheirAnimationsTheyLeaveNothingBehind) {
    boot();
    useEmptyGameScreen();
    ASSERT_TRUE(toTitle());
    settle();
    round();
    const Census reference = census();
    EXPECT_EQ(reference.disposedAlive, 0) << reference;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 2));
        round();
        const Census c = census();
        EXPECT_TRUE(c.sameObjectsAs(reference))
            << "then: " << reference << "\nnow:  " << c << "\n"
            << classDifference(reference, c);
        EXPECT_EQ(c.disposedAlive, 0) << c;
    }
    EXPECT_FALSE(host->state().contains("worldMap"));
}

}  // namespace
