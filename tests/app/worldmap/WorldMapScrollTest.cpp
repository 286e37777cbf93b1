// Moving about the campaign map: where it starts, one finger dragging and flinging it, the wheel,
// and what is hidden off the stage.
#include "WorldMapFixture.h"

#include "engine/display/Image.h"
#include "framework/utils/StageDescription.h"

using app::Game;
using app::ScreenWorldMap;

namespace {

class WorldMapScrollTest : public WorldMapFixture {
protected:
    float scroll() { return map().mapLayer()->x(); }
    float W() { return static_cast<float>(::framework::StageDescription::current().width); }
    /// The map shown anew with `level` current (its assets are in already).
    void showAt(int level) {
        ASSERT_TRUE(levels().setCurrentLevel(level));
        nav().showScreen(Game::SCREEN_WORLDMAP);
        host->advanceFrame();
    }
    /// Every tile and button that reaches the stage is shown; the others, with a button's width of
    /// margin, are hidden.
    void expectCulled() {
        const float X = scroll();
        for (int k = 0; k < ScreenWorldMap::NB_TILES; ++k) {
            const float left = X + map().tile(k)->x();
            EXPECT_EQ(map().tile(k)->visible(), left + ScreenWorldMap::TILE_WIDTH >= 0 && left <= W())
                << "tile " << k << " at " << left;
        }
        for (int i = 0; i < ScreenWorldMap::NB_LEVELS; ++i) {
            const float centre = X + button(i).x(), margin = static_cast<float>(button(i).fastWidth());
            EXPECT_EQ(button(i).visible(), centre + margin >= 0 && centre - margin <= W())
                << "button " << i << " at " << centre;
        }
    }
};

TEST_F(WorldMapScrollTest, TheMapStartsCentredOnTheCurrentLevelWithinItsEnds) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{1136, 640}, std::pair{480, 320}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        bootWith(progress(0, 35, 0));
        ASSERT_TRUE(toWorldMap());
        EXPECT_EQ(map().contentWidth(), 4096) << "the four painted tiles";
        const float half = static_cast<float>(static_cast<int>(W()) >> 1);
        const struct {
            int level;
            float scroll;
        } cases[] = {{0, 0},
                     {2, 0},
                     {17, -2114 + half},
                     {20, -2618 + half},
                     {33, std::max(-3550 + half, W() - 4096)},
                     {35, W() - 4096}};
        for (const auto& c : cases) {
            SCOPED_TRACE("level " + std::to_string(c.level + 1));
            showAt(c.level);
            EXPECT_FLOAT_EQ(scroll(), c.scroll);
            EXPECT_FLOAT_EQ(mapState()["scroll"].get<float>(), c.scroll);
            expectCulled();
        }
        TearDown();
    }
}

TEST_F(WorldMapScrollTest, OneFingerDragsTheMapAndItsReleaseFlingsItFrameByFrame) {
    bootWith(progress(17, 35, 0));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    const float x0 = scroll();

    host->touchDown(0, 600, 700);
    host->advanceFrame();
    host->touchMove(0, 560, 700);
    host->advanceFrame();
    EXPECT_FLOAT_EQ(scroll(), x0 - 40);
    EXPECT_EQ(map().speed(), -40);
    // A second finger neither doubles the drag nor takes it over.
    host->touchDown(1, 300, 700);
    host->advanceFrame();
    host->touchMove(0, 530, 700);
    host->touchMove(1, 200, 700);
    host->advanceFrame();
    EXPECT_FLOAT_EQ(scroll(), x0 - 70);
    EXPECT_EQ(map().speed(), -30);
    host->touchUp(1, 200, 700);
    host->advanceFrame();
    host->touchMove(0, 520, 700);
    host->advanceFrame();
    EXPECT_FLOAT_EQ(scroll(), x0 - 80);
    host->touchUp(0, 520, 700);
    // The inertia: the last speed, one unit less each frame (10 + 9 + ... + 1).
    host->advanceFrame();
    EXPECT_FLOAT_EQ(scroll(), x0 - 90);
    EXPECT_EQ(map().speed(), -9);
    host->advanceFrames(20);
    EXPECT_FLOAT_EQ(scroll(), x0 - 80 - 55);
    EXPECT_EQ(map().speed(), 0);
    expectCulled();

    // A tap moves nothing.
    const float x1 = scroll();
    host->tap(100, 700);
    host->advanceFrames(5);
    EXPECT_FLOAT_EQ(scroll(), x1);
}

TEST_F(WorldMapScrollTest, AFlingStopsDeadAtEitherEndOfTheMap) {
    bootWith(progress(8, 35, 0));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    host->drag(300, 700, 420, 700, 0.05);  // three quick moves to the right
    EXPECT_GT(map().speed(), 30);
    host->advanceFrames(3);
    host->advanceFrames(40);
    EXPECT_EQ(scroll(), 0);
    EXPECT_EQ(map().speed(), 0);
    expectCulled();

    showAt(33);
    host->advanceTime(1);
    host->drag(900, 700, 600, 700, 0.1);
    host->advanceFrames(60);
    EXPECT_FLOAT_EQ(scroll(), W() - 4096);
    EXPECT_EQ(map().speed(), 0);
    expectCulled();
}

TEST_F(WorldMapScrollTest, ADragThatStartsOnALevelMovesTheMapAndOpensNothing) {
    bootWith(progress(17, 35, 0));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    const auto b = button(17).getBounds(nullptr);
    const float cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    const float x0 = scroll();
    host->drag(cx, cy, cx - 150, cy, 0.3);
    host->advanceFrames(30);
    EXPECT_LT(scroll(), x0 - 140);
    EXPECT_EQ(map().popup(), nullptr);
    EXPECT_FALSE(playing("clic"));
    // A tap on it, small wobble included, opens it.
    const auto moved = button(17).getBounds(nullptr);
    host->drag(moved.x + moved.width / 2, moved.y + moved.height / 2, moved.x + moved.width / 2 + 4,
               moved.y + moved.height / 2, 0.05);
    EXPECT_EQ(mapState()["popupLevel"], 17);
}

TEST_F(WorldMapScrollTest, TheWheelAndASidewaysSwipeScrollTheMapButNotUnderThePopup) {
    bootWith(progress(17, 35, 0));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    const float x0 = scroll();
    host->wheel(500, 400, -1);  // down: on towards the later levels
    host->advanceFrame();
    EXPECT_FLOAT_EQ(scroll(), x0 - ScreenWorldMap::WHEEL_STEP);
    host->wheel(500, 400, 2);
    host->advanceFrame();
    EXPECT_FLOAT_EQ(scroll(), x0 + ScreenWorldMap::WHEEL_STEP);
    ASSERT_EQ(script("wheel 500 400 0 0.5\n"), 0) << scriptErrors.str();  // a touch pad swiped right
    EXPECT_FLOAT_EQ(scroll(), x0 + ScreenWorldMap::WHEEL_STEP / 2);
    expectCulled();
    host->wheel(500, 400, 100);
    host->advanceFrame();
    EXPECT_EQ(scroll(), 0);

    ASSERT_TRUE(host->tapObject("levelButton0"));
    host->wheel(500, 400, -3);
    host->advanceFrame();
    EXPECT_EQ(scroll(), 0) << "the popup holds the map";
    host->advanceTime(0.6);
    host->drag(800, 700, 300, 700, 0.2);
    EXPECT_EQ(scroll(), 0);
}

TEST_F(WorldMapScrollTest, ALevelIsTouchedInsideItsCircleOnly) {
    bootWith(nullptr);
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    const auto b = button(0).getBounds(nullptr);
    // Inside the button's box, outside its round face.
    host->tap(b.x + 4, b.y + b.height - 4);
    EXPECT_EQ(map().popup(), nullptr);
    // Near the top of the circle, 10 above the middle of the box.
    host->tap(b.x + b.width / 2, b.y + 2);
    EXPECT_NE(map().popup(), nullptr);
}

}  // namespace
