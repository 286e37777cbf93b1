#pragma once

#include <string>

#include "engine/render/BlendMode.h"

namespace engine {

/// An emitter design, read from its XML description (docs/engine-services.md). Angles in degrees,
/// clockwise, y down; times in seconds; distances in stage units.
struct ParticleConfig {
    struct Color4 {
        float r = 1, g = 1, b = 1, a = 1;
    };
    enum class EmitterType { Gravity = 0, Radial = 1 };

    EmitterType emitterType = EmitterType::Gravity;
    int maxParticles = 100;
    float emissionRate = -1;  ///< particles per second; < 0: maxParticles / lifespan
    float duration = -1;      ///< < 0: forever
    float sourceVarianceX = 0, sourceVarianceY = 0;
    float lifespan = 1, lifespanVariance = 0;
    float startSize = 32, startSizeVariance = 0, endSize = 32, endSizeVariance = 0;
    float startRotation = 0, startRotationVariance = 0, endRotation = 0, endRotationVariance = 0;
    Color4 startColor, startColorVariance{0, 0, 0, 0}, endColor, endColorVariance{0, 0, 0, 0};
    float angle = 0, angleVariance = 0;
    // gravity emitter
    float speed = 100, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    // radial emitter
    float maxRadius = 100, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    int blendSource = 770, blendDestination = 771;
    std::string textureName;

    /// Normal or additive, from the blend factors.
    BlendMode blendMode() const;
    /// The rate actually used.
    float effectiveEmissionRate() const;

    /// Throws std::runtime_error naming `fileName` on malformed XML, a wrong root element or a
    /// non-numeric value.
    static ParticleConfig parse(const std::string& xml, const std::string& fileName);
};

}  // namespace engine
