/*
 * Checks the scaling and placing helpers against hand-computed numbers, on quads and a stage built
 * in the tests. A fit gives both axes one scale and centres the object, with negative positions
 * where it overflows. Scaling around a point is checked by a rule instead: the local point under
 * the fixed point must still be there afterwards.
 */
#include "app/utils/DisplayUtils.h"

#include "engine/display/Quad.h"
#include "engine/display/Stage.h"

#include <gtest/gtest.h>

using app::DisplayUtils;

namespace {

TEST(DisplayUtils, InsideShowsTheWholeObjectOutsideCoversTheZone) {
    struct Case {
        float w, h;
        bool cover;
        float scale, x, y;
    };
    // A 400 x 200 zone.
    const Case cases[] = {
        {100, 100, false, 2, 100, 0},      // square inside: by height, centred across
        {100, 100, true, 4, 0, -100},      // square covering: by width, overflows up and down
        {200, 50, false, 2, 0, 50},        // wide inside: by width
        {200, 50, true, 4, -200, 0},       // wide covering: by height
        {101, 100, false, 2, 99, 0},       // (400 - 202) / 2 = 99
        {100, 100, false, 2.005f, 99, 0},  // halves are truncated to integers: (400 - 200.5) / 2 -> 99
    };
    for (const Case& c : cases) {
        engine::Quad q(c.w, c.h);
        // The expected scale doubles as the marker of this row. The exact float comparison holds
        // because both sides are the same literal, so change them together.
        if (c.scale == 2.005f) {
            // A zone whose height makes the fitted width non-integer.
            DisplayUtils::inside(q, {0, 0, 400, 200.5f});
        } else if (c.cover) {
            // The zone starts at (30, 40), yet positions are expected relative to its corner: (200
            // - 400) / 2 gives y = -100, not -60.
            DisplayUtils::outside(q, {30, 40, 400, 200});
        } else {
            DisplayUtils::inside(q, {30, 40, 400, 200});
        }
        EXPECT_NEAR(q.scaleX(), c.scale, 1e-4) << c.w << "x" << c.h << " " << c.cover;
        EXPECT_EQ(q.scaleY(), q.scaleX());
        EXPECT_EQ(q.x(), c.x) << c.w << "x" << c.h << " " << c.cover;
        EXPECT_EQ(q.y(), c.y) << c.w << "x" << c.h << " " << c.cover;
    }
    engine::Quad q(100, 100);
    DisplayUtils::fitScreenDisplayObject(q, 400, 200, false);
    EXPECT_EQ(q.scaleX(), 2);
    // Without the flag the object covers: the larger of 400 / 100 and 200 / 100. The quad still
    // has scale 2 here, which must not multiply into the result.
    DisplayUtils::fitScreenDisplayObject(q, 400, 200);
    EXPECT_EQ(q.scaleX(), 4);
}

TEST(DisplayUtils, DevicePointsScaleAroundAPointAndDistances) {
    engine::Stage stage(1024, 768);
    stage.setViewport({10, 20, 2048, 1536});
    EXPECT_EQ(DisplayUtils::deviceToStagePoint(stage, 10, 20), (engine::Point{0, 0}));
    // (1034 - 10) / 2 = 512 and (788 - 20) / 2 = 384: the offset goes first, then the scale of 2.
    EXPECT_EQ(DisplayUtils::deviceToStagePoint(stage, 1034, 788), (engine::Point{512, 384}));

    engine::Quad q(10, 10);
    q.setPosition(100, 100);
    const engine::Point fixed{150, 120};
    const engine::Point before = q.globalToLocal(fixed);
    DisplayUtils::scaleAroundPoint(q, fixed, 3);
    EXPECT_EQ(q.scaleX(), 3);
    EXPECT_EQ(q.scaleY(), 3);
    EXPECT_NEAR(q.localToGlobal(before).x, fixed.x, 1e-4);
    EXPECT_NEAR(q.localToGlobal(before).y, fixed.y, 1e-4);

    EXPECT_EQ(DisplayUtils::distance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(DisplayUtils::powDistance({1, 1}, {4, 5}), 25);
}

}  // namespace
