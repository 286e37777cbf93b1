#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleConfig.h"
#include "engine/render/Vertex.h"

namespace engine {

class Texture;

/// Particles from an emitter design and a particle picture. Add it to the display tree and to a clock
/// (it advances on the clock it is added to). Dispatches Event::COMPLETE once the emitter has stopped
/// and the last particle has died. Bounds are empty and it is not touchable, so it never changes
/// the layout of what holds it or catches touches.
class ParticleSystem : public DisplayObject, public IAnimatable {
public:
    ParticleSystem(ParticleConfig config, std::shared_ptr<Texture> texture);
    /// Parses the design; throws std::runtime_error naming `name` when it is malformed.
    static std::shared_ptr<ParticleSystem> fromXml(const std::string& xml, const std::string& name,
                                                   std::shared_ptr<Texture> texture);

    /// Emits for `duration` seconds; without one (< 0) for the design's duration, or forever when the
    /// design has none.
    void start(double duration = -1);
    /// Stops emitting; particles alive live on unless `clearParticles`.
    void stop(bool clearParticles = false);
    bool isEmitting() const { return _emissionTime > 0; }

    float emitterX() const { return _emitterX; }
    float emitterY() const { return _emitterY; }
    void setEmitterX(float x) { _emitterX = x; }
    void setEmitterY(float y) { _emitterY = y; }

    int numParticles() const { return static_cast<int>(_particles.size()); }
    const Particle& particle(int i) const { return _particles.at(i); }
    const ParticleConfig& config() const { return _config; }
    ParticleConfig& config() { return _config; }
    const std::shared_ptr<Texture>& texture() const { return _texture; }

    void advanceTime(double seconds) override;
    /// A disposed system is done: its clock lets it go instead of holding it for the rest of the run.
    bool isFinished() const override { return isDisposed(); }
    /// Asks for a redraw itself while particles live or the emitter runs.
    bool redrawsWhenAdvanced() const override { return false; }
    void render(RenderSupport& support) override;
    void dispose() override;

private:
    void _spawn(Particle& p);
    void _advance(Particle& p, float dt);

    ParticleConfig _config;
    std::shared_ptr<Texture> _texture;
    std::vector<Particle> _particles;
    float _emitterX = 0, _emitterY = 0;
    double _emissionTime = 0;  ///< seconds left; infinity forever
    double _frameTime = 0;
    bool _completed = true;
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
};

}  // namespace engine
