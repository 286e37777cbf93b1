/*
 * Runs particle systems in steps of a sixtieth of a second and checks how many particles live,
 * where they are and how they look. Tests start from still(), a plain design without motion,
 * change the fields they are about and move time on with run(). Later tests cover an
 * AnimationClock as the driver, the triangles and draw calls produced, and a design read from XML.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/core/Rng.h"
#include "engine/display/RenderSupport.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

std::shared_ptr<Texture> dot() {
    std::vector<std::uint8_t> white(8 * 8 * 4, 255);
    return Texture::fromPixels(white.data(), 8, 8);
}

// The cap of 1000 is high enough that 100 a second never meets it in these tests unless one lowers
// it.
ParticleConfig still(float lifespan) {
    ParticleConfig c;
    c.maxParticles = 1000;
    c.emissionRate = 100;
    c.lifespan = lifespan;
    c.speed = 0;
    return c;
}

// Rounds instead of truncating, so a product that falls just short of a whole number does not lose
// a step: 0.3 s makes 18.
void run(IAnimatable& a, double seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) a.advanceTime(1.0 / 60);
}

TEST(ParticleSystemTest, EmitsForTheDurationThenStopsAndCompletes) {
    Rng::seed(7);
    auto ps = std::make_shared<ParticleSystem>(still(0.5f), dot());
    int completes = 0;
    ps->addEventListener(
        Event::COMPLETE, [&](Event&) { ++completes; }, ps->lifetime());
    ps->start(0.3);
    EXPECT_TRUE(ps->isEmitting());
    run(*ps, 0.3);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_NEAR(ps->numParticles(), 30, 1);  // 100 per second for 0.3 s
    run(*ps, 0.1);
    EXPECT_NEAR(ps->numParticles(), 30, 1) << "nothing new after the duration";
    EXPECT_EQ(completes, 0);
    // The last particle is born at about 0.3 s and lives 0.5 s, so by 0.9 s all are gone. COMPLETE
    // waits for that, not for the end of emission, and the further second shows it comes once.
    run(*ps, 0.5);
    EXPECT_EQ(ps->numParticles(), 0);
    EXPECT_EQ(completes, 1);
    run(*ps, 1);
    EXPECT_EQ(completes, 1);
}

TEST(ParticleSystemTest, StartWithoutDurationUsesTheDesignsOrRunsForever) {
    struct Case {
        float designDuration;
        double runFor;
        bool emitting;
    };
    // A design duration of -1 never ends; 0.5 still emits at 0.4 s and has stopped by 0.6 s.
    const Case cases[] = {{-1, 10, true}, {0.5f, 0.4, true}, {0.5f, 0.6, false}};
    for (const auto& c : cases) {
        auto config = still(1);
        config.duration = c.designDuration;
        ParticleSystem ps(config, dot());
        ps.start();
        run(ps, c.runFor);
        EXPECT_EQ(ps.isEmitting(), c.emitting) << c.designDuration << " " << c.runFor;
    }
    ParticleSystem ps(still(1), dot());
    ps.start();
    run(ps, 0.2);
    // Passing true also clears the living particles, which would otherwise last out their second.
    ps.stop(true);
    EXPECT_EQ(ps.numParticles(), 0);
    EXPECT_FALSE(ps.isEmitting());
}

TEST(ParticleSystemTest, NeverMoreThanMaxParticles) {
    auto config = still(10);
    config.maxParticles = 25;
    config.emissionRate = 1000;
    ParticleSystem ps(config, dot());
    ps.start();
    run(ps, 1);
    // About 1000 births are due in this second and none of the particles dies, so only the cap
    // holds the number at 25.
    EXPECT_EQ(ps.numParticles(), 25);
}

TEST(ParticleSystemTest, GravityAndRadialMotion) {
    // Gravity: a particle at rest falls g t^2 / 2 (down is +y).
    auto fall = still(5);
    fall.emissionRate = 1;
    fall.gravityY = 100;
    ParticleSystem g(fall, dot());
    g.setEmitterX(10);
    // The duration is shorter than one step, so at this rate a single particle is born, and
    // particle(0) is the one followed.
    g.start(0.001);
    run(g, 1);
    ASSERT_EQ(g.numParticles(), 1);
    EXPECT_NEAR(g.particle(0).x, 10, 1e-3);
    // 100 * 1 * 1 / 2 = 50. Adding up speed in steps of 1/60 s can be off by about 100 / 120 =
    // 0.83, which the tolerance allows for.
    EXPECT_NEAR(g.particle(0).y, 50, 1.5);

    // Speed along the angle: 90 degrees is down, 0 is right.
    auto shot = still(5);
    shot.emissionRate = 1;
    shot.speed = 60;
    shot.angle = 90;
    ParticleSystem s(shot, dot());
    s.start(0.001);
    run(s, 0.5);
    EXPECT_NEAR(s.particle(0).x, 0, 1e-3);
    EXPECT_NEAR(s.particle(0).y, 30, 0.6);

    // Radial: born at maxRadius, the radius shrinks linearly to minRadius over the life.
    auto radial = still(2);
    radial.emitterType = ParticleConfig::EmitterType::Radial;
    radial.emissionRate = 1;
    radial.maxRadius = 100;
    radial.minRadius = 0;
    radial.rotatePerSecond = 90;
    ParticleSystem r(radial, dot());
    r.setEmitterX(200);
    r.setEmitterY(200);
    r.start(0.001);
    run(r, 1);
    const auto& p = r.particle(0);
    // Half of the 2 s life has passed, so the radius is halfway from 100 to 0.
    EXPECT_NEAR(std::hypot(p.x - 200, p.y - 200), 50, 1);
    // The design gives degrees but the particle holds radians: 90 degrees a second for 1 s is pi /
    // 2.
    EXPECT_NEAR(p.emitRotation, 3.14159265f / 2, 0.05f);
}

TEST(ParticleSystemTest, SizeAndColourMoveFromStartToFinish) {
    auto config = still(1);
    config.emissionRate = 1;
    config.startSize = 40;
    config.endSize = 10;
    config.startColor = {1, 1, 1, 1};
    config.endColor = {1, 0, 0, 0};
    ParticleSystem ps(config, dot());
    ps.start(0.001);
    run(ps, 0.5);
    const auto& p = ps.particle(0);
    // Half the life has gone: 40 + (10 - 40) * 0.5 = 25. Green and alpha are halfway to 0, while
    // red has equal ends and must not drift.
    EXPECT_NEAR(p.size, 25, 0.5);
    EXPECT_NEAR(p.g, 0.5, 0.02);
    EXPECT_NEAR(p.a, 0.5, 0.02);
    EXPECT_NEAR(p.r, 1, 1e-6);
}

TEST(ParticleSystemTest, AdvancesOnTheClockItIsAddedToAndDrawsOneBatch) {
    auto clock = std::make_shared<AnimationClock>();
    auto ps = std::make_shared<ParticleSystem>(still(1), dot());
    clock->add(ps);
    ps->start();
    for (int i = 0; i < 30; ++i) clock->advanceTime(1.0 / 60);
    const int alive = ps->numParticles();
    // Half a second at 100 a second gives about 50, and none has reached its 1 s life yet.
    EXPECT_GT(alive, 40);
    clock->remove(ps.get());
    for (int i = 0; i < 30; ++i) clock->advanceTime(1.0 / 60);
    EXPECT_EQ(ps->numParticles(), alive) << "detached: frozen";

    NullRenderer renderer(1024, 768);
    RenderSupport support(renderer, Matrix{});
    // Cleared so that the figures below count this drawing alone.
    renderer.stats() = {};
    support.renderRoot(*ps);
    support.finishBatch();
    // Two triangles for each particle, all in one draw call.
    EXPECT_EQ(renderer.stats().triangles, alive * 2);
    EXPECT_EQ(renderer.stats().drawCalls, 1);
}

TEST(ParticleSystemTest, ParsedDesignDrivesTheSystem) {
    auto ps = ParticleSystem::fromXml(R"(<particleEmitterConfig>
  <maxParticles value="10"/><particleLifeSpan value="2"/><emissionRate value="50"/>
  <blendFuncSource value="770"/><blendFuncDestination value="1"/>
</particleEmitterConfig>)",
                                      "star.pex", dot());
    EXPECT_EQ(ps->blendMode(), BlendMode::Add);
    EXPECT_FALSE(ps->touchable());
    ps->start();
    run(*ps, 1);
    // 50 a second for 1 s would give 50, but maxParticles stops it at 10, and none dies within its
    // 2 s life.
    EXPECT_EQ(ps->numParticles(), 10);
    EXPECT_THROW(ParticleSystem::fromXml("<nope/>", "rain.pex", dot()), std::runtime_error);
}

}  // namespace
