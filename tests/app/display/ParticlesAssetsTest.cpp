/*
 * Checks that the built-in particle designs give systems that emit, and that a damaged design
 * still gives a usable system, one that stays empty and leaves both file names in the log.
 */
#include "app/display/ParticlesAssets.h"

#include "app/embedded/EmbeddedData.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

namespace {

TEST(ParticlesAssets, BuiltInDesignsEmitTheirPictures) {
    for (auto make : {&app::ParticlesAssets::createStar, &app::ParticlesAssets::createRain}) {
        auto system = make();
        ASSERT_TRUE(system);
        ASSERT_TRUE(system->texture());
        system->start(0.2);
        // Samples halfway through the 0.2 s of emission.
        system->advanceTime(0.1);
        EXPECT_GT(system->numParticles(), 0);
    }
}

TEST(ParticlesAssets, ADamagedDesignIsLoggedAndEmitsNothing) {
    app::EmbeddedData data({{"bad.pex", "<notAnEmitter/>"}, {"bad.png", "not a png"}});
    // Cleared first so that the names found below were logged by this test.
    engine::Log::clear();
    auto system = app::ParticlesAssets::create(data, "bad.pex", "bad.png");
    ASSERT_TRUE(system);
    system->start(1);
    system->advanceTime(0.5);
    EXPECT_EQ(system->numParticles(), 0);
    EXPECT_TRUE(engine::Log::contains("bad.png"));
    EXPECT_TRUE(engine::Log::contains("bad.pex"));
}

}  // namespace
