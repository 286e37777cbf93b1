/*
 * Checks how formatTime() writes a number of seconds, and that arrayShuffle() makes the expected
 * exchanges and favours no order. Random values are forced or seeded through engine::Rng, so the
 * results repeat.
 */
#include "framework/utils/ArrayShuffle.h"
#include "framework/utils/FormatTime.h"

#include "engine/core/Rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

using framework::arrayShuffle;
using framework::formatTime;

namespace {

TEST(FormatTime, Examples) {
    // Minutes appear only above 60 seconds: 60 stays 60'' but 60.5 becomes 1' 00'' 50. After
    // minutes the seconds take two digits, and hundredths are left out when zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {45, "45''"},     {60, "60''"},      {90, "1' 30''"},    {65, "1' 05''"},
        {5.25, "5'' 25"}, {0, "0''"},        {0.5, "0'' 50"},    {60.5, "1' 00'' 50"},
        {125, "2' 05''"}, {600, "10' 00''"}, {59.99, "59'' 99"}, {30000 / 1000.0, "30''"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatTime(c.seconds), c.text) << c.seconds;
}

class ArrayShuffleTest : public ::testing::Test {
protected:
    // Forced values belong to Rng as a whole and would otherwise reach later tests.
    void TearDown() override { engine::Rng::clearForced(); }
};

TEST_F(ArrayShuffleTest, EmptyAndSingleElement) {
    std::vector<int> empty;
    arrayShuffle(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<std::string> one{"paris"};
    arrayShuffle(one);
    EXPECT_EQ(one, std::vector<std::string>{"paris"});
}

TEST_F(ArrayShuffleTest, ExchangesEachElementWithOneAtOrAfterIt) {
    // random 0.5 at i = 0 over 4 picks offset 2; 0 keeps i = 1; 0.99 at i = 2 picks the last.
    engine::Rng::force({0.5, 0.0, 0.99, 0.0});
    std::vector<int> v{0, 1, 2, 3};
    // {0,1,2,3} becomes {2,1,0,3}, stays so at i = 1, then becomes {2,1,3,0}.
    arrayShuffle(v);
    EXPECT_EQ(v, (std::vector<int>{2, 1, 3, 0}));
}

TEST_F(ArrayShuffleTest, EveryOrderOfThreeIsReached) {
    engine::Rng::seed(7);
    std::map<std::array<int, 3>, int> seen;
    for (int i = 0; i < 6000; ++i) {
        std::array<int, 3> a{1, 2, 3};
        arrayShuffle(a);
        ++seen[a];
    }
    ASSERT_EQ(seen.size(), 6u);
    // 6000 shuffles over 6 orders give 1000 each on average; 150 is about five standard
    // deviations.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
}

}  // namespace
