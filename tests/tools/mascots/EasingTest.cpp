#include <gtest/gtest.h>

#include "Easing.h"
#include "engine/animation/Transitions.h"

// The mascot tool keeps its own copy of the easing curves: it runs during the build, optimised and
// unsanitised, so it cannot link the engine. The copy must draw the same curves the game plays.
TEST(Easing, EveryNamedCurveMatchesTheEngines) {
    const char* names[] = {"linear",         "easeIn",          "easeOut",       "easeInOut",
                           "easeInBack",     "easeOutBack",     "easeInOutBack", "easeOutBounce",
                           "easeOutElastic", "easeInOutElastic"};
    for (const char* name : names) {
        mascots::Easing e;
        ASSERT_TRUE(mascots::parseEasing(name, e)) << name;
        EXPECT_STREQ(mascots::easingName(e), name);
        const auto& engineCurve = engine::Transitions::get(name);
        for (int i = 0; i <= 100; ++i) {
            const double u = i / 100.0;
            EXPECT_NEAR(mascots::ease(e, u), engineCurve(u), 1e-12) << name << " at " << u;
        }
    }
}

TEST(Easing, StepHoldsAndUnknownNamesAreRefused) {
    mascots::Easing e;
    ASSERT_TRUE(mascots::parseEasing("step", e));
    EXPECT_EQ(mascots::ease(e, 0.99), 0);
    EXPECT_EQ(mascots::ease(e, 1), 1);
    EXPECT_FALSE(mascots::parseEasing("easeSideways", e));
}
