/*
 * Parses particle designs written as XML and checks the ParticleConfig that comes out. The first
 * test covers values read from elements, defaults for absent ones, clamped colours and the blend
 * mode and emission rate worked out from them. The second gives broken designs and checks that the
 * error names the file and the fault.
 */
#include <gtest/gtest.h>

#include "engine/particles/ParticleConfig.h"

using engine::ParticleConfig;

namespace {

TEST(ParticleConfigTest, ReadsEveryFieldAndDefaultsTheRest) {
    auto c = ParticleConfig::parse(R"(<particleEmitterConfig>
  <texture name="star.png"/>
  <emitterType value="1"/>
  <maxParticles value="60"/>
  <duration value="0.3"/>
  <sourcePositionVariance x="20" y="10"/>
  <particleLifeSpan value="0.9"/>
  <particleLifespanVariance value="0.3"/>
  <startParticleSize value="40"/>
  <FinishParticleSizeVariance value="4"/>
  <angle value="270"/>
  <gravity x="0" y="400"/>
  <startColor red="1" green="0.5" blue="2" alpha="-1"/>
  <maxRadius value="120"/>
  <rotatePerSecond value="90"/>
  <blendFuncSource value="770"/>
  <blendFuncDestination value="1"/>
  <somethingElse value="ignored"/>
</particleEmitterConfig>)",
                                   "star.pex");
    EXPECT_EQ(c.textureName, "star.png");
    EXPECT_EQ(c.emitterType, ParticleConfig::EmitterType::Radial);
    EXPECT_EQ(c.maxParticles, 60);
    EXPECT_FLOAT_EQ(c.duration, 0.3f);
    EXPECT_FLOAT_EQ(c.sourceVarianceY, 10);
    EXPECT_FLOAT_EQ(c.endSizeVariance, 4);
    EXPECT_FLOAT_EQ(c.endSize, 32);  // default
    EXPECT_FLOAT_EQ(c.gravityY, 400);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.5f);
    EXPECT_FLOAT_EQ(c.startColor.b, 1);  // clamped
    EXPECT_FLOAT_EQ(c.startColor.a, 0);
    EXPECT_FLOAT_EQ(c.maxRadius, 120);
    EXPECT_EQ(c.blendMode(), engine::BlendMode::Add);
    // The design gives no rate, so one is derived from maxParticles / lifespan: 60 / 0.9, about
    // 66.7 a second.
    EXPECT_FLOAT_EQ(c.effectiveEmissionRate(), 60 / 0.9f);
}

TEST(ParticleConfigTest, BadDesignsNameTheFile) {
    // Each design is paired with a piece of text its message must contain: the element at fault,
    // the root expected, or the line.
    const std::pair<const char*, const char*> cases[] = {
        {"<particleEmitterConfig><speed value=\"fast\"/></particleEmitterConfig>", "speed"},
        {"<particleEmitterConfig><emitterType value=\"3\"/></particleEmitterConfig>", "emitterType"},
        {"<emitter/>", "particleEmitterConfig"},
        {"<particleEmitterConfig>", "line 1"},
    };
    for (const auto& [xml, mention] : cases) {
        SCOPED_TRACE(xml);
        try {
            ParticleConfig::parse(xml, "particles/rain.pex");
            // Reached only if parse() returns without throwing. It records a failure but lets the
            // remaining cases run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("particles/rain.pex"), std::string::npos) << what;
            EXPECT_NE(what.find(mention), std::string::npos) << what;
        }
    }
}

}  // namespace
