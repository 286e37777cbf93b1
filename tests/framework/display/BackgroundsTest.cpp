/*
 * Checks how pictures fill a stage: a single image scaled and placed by FitScreenImage, and rows
 * of tiles laid out by RepeatBackground and moved by ScrollingBG. Placement and tile counts are
 * tested as plain calculations on tables of sizes, then the finished objects are held against the
 * same arithmetic. Scrolling is driven by direct step() calls in one test and by the frames of a
 * headless host in another. StageTest supplies that host for the tests that put something on a
 * stage and take it off again.
 */
#include "framework/display/BackgroundImage.h"
#include "framework/display/FitScreenImage.h"
#include "framework/display/RepeatBackground.h"
#include "framework/display/ScrollingBG.h"

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using framework::FitScreenImage;
using framework::RepeatBackground;
using framework::ScrollingBG;

namespace {

std::shared_ptr<engine::Texture> texture(float w, float h) {
    return engine::Texture::fromColor(w, h, 0x336699);
}

TEST(FitScreenImage, CoverAndFitPlacements) {
    const struct {
        double W, H, w, h;
        bool fill;
        float scale, x, y;
    } cases[] = {
        // A 4:3 picture on a 1136x640 device's stage.
        {1363.2, 768, 1024, 768, true, 1.33125f, 0, -127},
        {1363.2, 768, 1024, 768, false, 1, 169, 0},
        // Exactly the stage's shape: no offset either way.
        {1024, 768, 1024, 768, true, 1, 0, 0},
        {1024, 768, 1024, 768, false, 1, 0, 0},
        // A tall picture: cover matches the widths, fit the heights.
        {1024, 768, 500, 1000, true, 2.048f, 0, -640},
        {1024, 768, 500, 1000, false, 0.768f, 320, 0},
        // A negative odd difference rounds down after truncation: -101.6 -> -51.
        {100, 100, 201.6, 100, false, 100 / 201.6f, 0, 25},
    };
    for (const auto& c : cases) {
        // Cover takes the larger of the two ratios, fit the smaller. For 1024x768 on 1363.2x768
        // cover gives 1.33125, so the height becomes 1022.4; the difference of -254.4 is cut to
        // -254 and halved to -127.
        const auto p = FitScreenImage::place(c.W, c.H, c.w, c.h, c.fill);
        EXPECT_NEAR(p.scale, c.scale, 1e-5)
            << c.W << "x" << c.H << " " << c.w << "x" << c.h << " fill " << c.fill;
        // Offsets are whole numbers and compared exactly; the scale above is a float and needs a
        // tolerance.
        EXPECT_EQ(p.x, c.x) << c.w << "x" << c.h << " fill " << c.fill;
        EXPECT_EQ(p.y, c.y) << c.w << "x" << c.h << " fill " << c.fill;
    }
    // Cover keeps the scale at 1 here because the heights match, so the full 201.6 width
    // overhangs. -101.6 is cut to -101, and half of that must go down to -51, not towards zero to
    // -50.
    EXPECT_EQ(FitScreenImage::place(100, 100, 201.6, 100, true).x, -51);
}

TEST(FitScreenImage, TheImageTakesItsPlacement) {
    FitScreenImage image(texture(1024, 768), 1363.2, 768, true);
    EXPECT_NEAR(image.scaleX(), 1.33125f, 1e-5);
    EXPECT_EQ(image.scaleX(), image.scaleY());
    EXPECT_EQ(image.y(), -127);
    EXPECT_NEAR(image.width(), 1363.2f, 1e-3);
}

class StageTest : public ::testing::Test {
protected:
    engine::Host host{engine::HostOptions{
        .screenWidth = 1024, .screenHeight = 768, .headless = true, .nullRenderer = true}};
    std::shared_ptr<engine::Sprite> root = std::make_shared<engine::Sprite>();
    void SetUp() override {
        host.setStageSize(1024, 768);
        host.setRoot(root);
    }
};

TEST_F(StageTest, BackgroundImageIsUntouchableOpaqueAndDisposedOffStage) {
    auto bg = std::make_shared<framework::BackgroundImage>(texture(1024, 768), 1024, 768);
    EXPECT_FALSE(bg->touchable());
    EXPECT_EQ(bg->blendMode(), engine::BlendMode::None);
    framework::BackgroundImage blended(texture(10, 10), 1024, 768, false);
    EXPECT_NE(blended.blendMode(), engine::BlendMode::None);

    root->addChild(bg);
    EXPECT_FALSE(bg->isDisposed());
    // No dispose argument is passed: leaving the stage is enough. The local pointer keeps the
    // object alive so that it can still be asked.
    root->removeChild(bg.get());
    EXPECT_TRUE(bg->isDisposed());
}

// Neighbours share one unit, so n tiles of width w reach n * (w - 1) + 1. For 1000 and 500, two
// tiles reach 999 and a third is needed.
TEST(RepeatBackground, TileCounts) {
    const struct {
        double stageWidth, tileWidth;
        int count;
    } cases[] = {
        {1024, 768, 2},                    // 1.33 tiles -> 2
        {1363.2, 400, 4},                  // 3.4 -> 4
        {1024, 1024, 1},                   // exact: one tile reaches the edge
        {1024, 2000, 1},  {1000, 500, 3},  // exact twice: 2 x 499 + 1 < 1000
        {1000, 10, 111},                   // many narrow tiles: each one short by the overlap
        {0, 100, 0},
    };
    for (const auto& c : cases) {
        const int n = RepeatBackground::tileCount(c.stageWidth, c.tileWidth);
        EXPECT_EQ(n, c.count) << c.stageWidth << " / " << c.tileWidth;
        if (n > 0) {
            // This bound alone would also accept too many tiles; the exact count from the table
            // rules those out.
            EXPECT_GE(n * (c.tileWidth - 1) + 1, c.stageWidth) << "a gap at the right edge";
        }
    }
}

TEST(RepeatBackground, TilesScaledToTheStageHeightOverlapByOneUnit) {
    // A 400-unit square tile on a 1024 x 768 stage: scaled by 1.92 to 768 x 768.
    RepeatBackground row(texture(400, 400), 1024, 768);
    // The count comes from the scaled width of 768, which needs two tiles. The unscaled 400 would
    // have asked for three.
    ASSERT_EQ(row.numTiles(), 2);
    EXPECT_FLOAT_EQ(row.scaledTileWidth(), 768);
    for (int i = 0; i < row.numTiles(); ++i) {
        auto* tile = row.getChildAt(i);
        EXPECT_FLOAT_EQ(tile->scaleY(), 1.92f);
        EXPECT_FLOAT_EQ(tile->height(), 768);
        // Tiles start at 0 and 767, one unit less than their width apart, so the row ends at 1535.
        EXPECT_FLOAT_EQ(tile->x(), static_cast<float>(i) * 767);
        EXPECT_EQ(tile->blendMode(), engine::BlendMode::None);
    }
    EXPECT_GE(row.rowWidth(), 1024);
    EXPECT_TRUE(row.isFlattened());
}

// The union of the tiles, in the stage's space, covers [0, stageWidth] at every step.
void expectCovered(const RepeatBackground& row, float stageWidth, int frame) {
    // Sweeps the tiles from left to right, keeping the furthest point covered so far. The row
    // needs at least one tile, since the first span is read unconditionally. A failed ASSERT
    // leaves just this helper, and the calling loop goes on.
    std::vector<std::pair<float, float>> spans;
    for (int i = 0; i < row.numTiles(); ++i) {
        const auto* tile = row.getChildAt(i);
        spans.push_back({row.x() + tile->x(), row.x() + tile->x() + tile->width()});
    }
    std::sort(spans.begin(), spans.end());
    float reached = 0;
    ASSERT_LE(spans.front().first, 0) << "gap at the left edge at frame " << frame;
    for (auto [a, b] : spans) {
        // The small tolerance absorbs float rounding where two tiles meet.
        ASSERT_LE(a, reached + 1e-3f) << "gap at " << reached << " at frame " << frame;
        reached = std::max(reached, b);
    }
    ASSERT_GE(reached, stageWidth) << "gap at the right edge at frame " << frame;
}

TEST(ScrollingBG, ScrollsBothWaysWithoutAGap) {
    for (bool positive : {true, false}) {
        ScrollingBG row(texture(300, 768), 1363.2, 768, positive);
        // The tile keeps its 300 units, so five would cover a row at rest, reaching 1496. That
        // leaves 132.8 units to spare, less than the scroll distance before a wrap, hence the
        // sixth tile.
        ASSERT_EQ(row.numTiles(), RepeatBackground::tileCount(1363.2, 300) + 1);
        const float w = row.scaledTileWidth();
        float previous = row.x();
        // The offset stays below 300 and changes by one a frame, so 700 frames include at least
        // two wraps.
        for (int frame = 0; frame < 700; ++frame) {
            row.step();
            // When scrolling right, x rises above 0, so this holds only if a tile lies left of the
            // row's own origin.
            expectCovered(row, 1363.2f, frame);
            const float moved = row.x() - previous;
            // One unit a frame, or the wrap back to 0.
            if (row.x() != 0) {
                EXPECT_FLOAT_EQ(moved, positive ? 1.0f : -1.0f);
            }
            // The offset must wrap before it reaches a full tile width, in either direction.
            EXPECT_LT(std::abs(row.x()), w);
            previous = row.x();
        }
    }
}

TEST_F(StageTest, ScrollingMovesOneUnitPerFrame) {
    auto row = std::make_shared<ScrollingBG>(texture(300, 768), 1024, 768, true);
    root->addChild(row);
    // Nobody calls step() here: being on the stage is what makes the row move with the frames.
    host.advanceFrames(10);
    EXPECT_FLOAT_EQ(row->x(), 10);
    root->removeChild(row.get());
    EXPECT_TRUE(row->isDisposed());
}

}  // namespace
