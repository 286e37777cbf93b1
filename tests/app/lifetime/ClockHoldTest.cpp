// Animatables that are display objects (movie clips, particle systems) are held by the clock they are
// added to: once disposed, the clock must let them go instead of keeping them, and advancing them,
// for the rest of the run.
#include "engine/animation/AnimationClock.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Sprite.h"
#include "engine/particles/ParticleConfig.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Each case builds one display object that also animates, adds it to a clock and returns it. The
// test parents the object, steps the clock, disposes the object through its parent and steps the
// clock again. Success means the clock counts nothing and a weak pointer has expired. A factory
// must therefore keep no strong reference beyond the one it gives the clock and the one it
// returns.
struct Case {
    std::string name;
    std::function<std::shared_ptr<engine::DisplayObject>(engine::AnimationClock&)> make;
};

class ClockHoldTest : public ::testing::TestWithParam<Case> {};

TEST_P(ClockHoldTest, ADisposedAnimatableLeavesItsClock) {
    engine::AnimationClock clock;
    auto parent = std::make_shared<engine::Sprite>();
    // Filled in an inner scope, so that the test's own strong reference dies there. After it, only
    // the parent and the clock can keep the object alive.
    std::weak_ptr<engine::DisplayObject> weak;
    {
        auto object = GetParam().make(clock);
        parent->addChild(object);
        weak = object;
    }
    clock.advanceTime(0.1);
    // Shows that the object was really added, so that the zero further down comes from the
    // disposal and not from an empty clock.
    ASSERT_EQ(clock.numObjects(), 1);
    ASSERT_FALSE(weak.expired());

    parent->removeChildren(true);
    // The count is read only after this step, so a clock may drop a disposed object while
    // advancing and need not do it at the moment of disposal.
    clock.advanceTime(0.1);
    EXPECT_EQ(clock.numObjects(), 0);
    EXPECT_TRUE(weak.expired()) << "the clock still holds the disposed object";
}

std::shared_ptr<engine::Texture> pixel() {
    return engine::Texture::fromColor(4, 4, 0xff0000);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Animatables, ClockHoldTest,
                         ::testing::Values(Case{"movieClip",
                                                [](engine::AnimationClock& clock) {
                                                    auto clip = std::make_shared<engine::MovieClip>(
                                                        std::vector<std::shared_ptr<engine::Texture>>{
                                                            pixel(), pixel()},
                                                        12.0f);
                                                    clock.add(clip);
                                                    return clip;
                                                }},
                                           Case{"particleSystem",
                                                [](engine::AnimationClock& clock) {
                                                    auto particles = std::make_shared<engine::ParticleSystem>(
                                                        engine::ParticleConfig{}, pixel());
                                                    particles->start();
                                                    clock.add(particles);
                                                    return particles;
                                                }}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
