/*
 * Exercises three small core helpers: the random source, the log and the 2D matrix. The random
 * source and the log are used through static calls, so their state outlives a test; the tests
 * reset what they depend on before using it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Matrix.h"
#include "engine/core/Rng.h"

using namespace engine;

TEST(Rng, SameSeedSameSequenceAndValuesInRange) {
    // Forced values are served before seeded ones, so one left in the queue would shift the
    // sequence.
    Rng::clearForced();
    Rng::seed(42);
    std::vector<double> a;
    for (int i = 0; i < 1000; ++i) a.push_back(Rng::random());
    Rng::seed(42);
    for (int i = 0; i < 1000; ++i) {
        double v = Rng::random();
        ASSERT_EQ(v, a[i]);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
    Rng::seed(43);
    EXPECT_NE(Rng::random(), a[0]);
}

TEST(Rng, ForcedValuesComeFirstAndAreClamped) {
    Rng::seed(1);
    // Out of range values are brought into [0, 1): 1.0 comes out just below 1, while -2.0 and NaN
    // come out as 0.
    Rng::force({0.5, 1.0, -2.0, std::nan("")});
    EXPECT_EQ(Rng::random(), 0.5);
    EXPECT_LT(Rng::random(), 1.0);
    EXPECT_EQ(Rng::random(), 0.0);
    EXPECT_EQ(Rng::random(), 0.0);
    // 0.999999 * 3 is just under 3 and gives 2, the highest result for a bound of 3. A bound of 0
    // gives 0.
    Rng::force({0.999999});
    EXPECT_EQ(Rng::nextInt(3), 2);
    EXPECT_EQ(Rng::nextInt(0), 0);
    // If clearForced left 0.7 in the queue, the first draw would return it and differ from the
    // draw after reseeding.
    Rng::force({0.7});
    Rng::clearForced();
    Rng::seed(1);
    double first = Rng::random();
    Rng::seed(1);
    EXPECT_EQ(Rng::random(), first);
}

TEST(Log, CapturesLinesAndFindsFromAPosition) {
    Log::setEcho(false);
    Log::clear();
    Log::info("level 1 started");
    Log::warning("record not written");
    Log::info("level 2 started");
    EXPECT_EQ(Log::lines().size(), 3u);
    EXPECT_EQ(Log::find("started"), 0);
    EXPECT_EQ(Log::find("started", 1), 2);
    EXPECT_EQ(Log::find("nothing"), -1);
    int sinkCalls = 0;
    int id = Log::addSink([&](Log::Level level, const std::string& line) {
        ++sinkCalls;
        EXPECT_EQ(level, Log::Level::Error);
        EXPECT_EQ(line, "bad");
    });
    Log::error("bad");
    // The sink must be gone before the next line, which would fail its level and text checks as
    // well as the count.
    Log::removeSink(id);
    Log::info("after");
    EXPECT_EQ(sinkCalls, 1);
    Log::clear();
    Log::setEcho(true);
}

TEST(Matrix, ComposesInvertsAndTransformsRectangles) {
    // The steps apply in the order written: (1, 1) scales to (2, 3), turns to (-3, 2) and moves to
    // (7, 22).
    Matrix m = Matrix::scaling(2, 3)
                   .then(Matrix::rotationMatrix(std::numbers::pi_v<float> / 2))
                   .then(Matrix::translation(10, 20));
    Point p = m.transformPoint(1, 1);
    EXPECT_NEAR(p.x, 10 - 3, 1e-4);
    EXPECT_NEAR(p.y, 20 + 2, 1e-4);
    Point back = m.inverted().transformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 1, 1e-4);
    // The turned square has corners at x = 0, sqrt(2), 0 and -sqrt(2), so its bounding box is 2 *
    // sqrt(2) wide and starts at -sqrt(2).
    Rectangle r = Matrix::rotationMatrix(std::numbers::pi_v<float> / 4).transformRect({0, 0, 2, 2});
    EXPECT_NEAR(r.width, 2 * std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(r.x, -std::sqrt(2.0f), 1e-4);
}
