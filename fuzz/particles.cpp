// Particle designs (particles/*.pex): every value the reader accepts is finite and the particle
// count is bounded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "engine/particles/ParticleConfig.h"

// A std::runtime_error is a refusal and ends the input normally; the checks hold for accepted
// designs only.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto c = engine::ParticleConfig::parse(text, "fuzz.pex");
        // Both ends are allowed: 0 and 100000 pass, 100001 does not.
        fuzz::check(c.maxParticles >= 0 && c.maxParticles <= 100000, "a particle count out of bounds");
        // The computed rate is checked apart from the emissionRate field below, since finite
        // fields alone do not guarantee a finite result.
        fuzz::check(std::isfinite(c.effectiveEmissionRate()), "an emission rate that is not finite");
        for (float v : {c.lifespan, c.lifespanVariance, c.startSize, c.endSize, c.speed, c.gravityX,
                        c.gravityY, c.maxRadius, c.minRadius, c.angle, c.duration, c.emissionRate})
            fuzz::check(std::isfinite(v), "a value that is not finite");
        (void)c.blendMode();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
