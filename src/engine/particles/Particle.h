#pragma once

namespace engine {

/// One live particle of a ParticleSystem, in the system's local units.
struct Particle {
    float x = 0, y = 0;
    float startX = 0, startY = 0;  ///< the emitter when it was born
    float velocityX = 0, velocityY = 0;
    float radialAcceleration = 0, tangentialAcceleration = 0;
    float emitRadius = 0, emitRadiusDelta = 0, emitRotation = 0, emitRotationDelta = 0;  ///< radial emitters
    float r = 1, g = 1, b = 1, a = 1;
    float dr = 0, dg = 0, db = 0, da = 0;  ///< per second
    float size = 0, sizeDelta = 0;
    float rotation = 0, rotationDelta = 0;  ///< radians
    float currentTime = 0, totalTime = 1;
};

}  // namespace engine
