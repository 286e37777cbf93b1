/*
 * Simulates the particles of one emitter and draws them as textured quads. start sets the emission
 * time, and advanceTime then moves the living particles, removes the dead and emits new ones, step
 * by step. _spawn picks a particle's random start values and its rates of change per second, which
 * _advance applies later. render only reads the particles, so drawing does not affect the
 * simulation. A new system is idle and counts as completed until start is called.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Redraw.h"
#include "engine/core/Rng.h"
#include "engine/display/RenderSupport.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

constexpr float DEG = 3.14159265358979323846f / 180.0f;
// Frames longer than this (a stall, the return from the background) are split so the motion stays sane.
constexpr double MAX_STEP = 0.1;

float spread(float value, float variance) {
    return variance == 0 ? value : value + variance * static_cast<float>(Rng::random() * 2.0 - 1.0);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

ParticleSystem::ParticleSystem(ParticleConfig config, std::shared_ptr<Texture> texture)
    : _config(std::move(config)), _texture(std::move(texture)) {
    setTouchable(false);
    // Taken from the design once, so later changes through config() do not reach the blend mode by
    // themselves.
    setBlendMode(_config.blendMode());
    // The cap stops a design with a very high maximum from claiming all its memory up front;
    // beyond 4096 the vector grows as needed.
    _particles.reserve(static_cast<size_t>(std::min(_config.maxParticles, 4096)));
}

std::shared_ptr<ParticleSystem> ParticleSystem::fromXml(const std::string& xml, const std::string& name,
                                                        std::shared_ptr<Texture> texture) {
    return std::make_shared<ParticleSystem>(ParticleConfig::parse(xml, name), std::move(texture));
}

void ParticleSystem::start(double duration) {
    // A design duration of 0 is treated like a negative one and emits without end, whereas an
    // explicit start(0) emits nothing.
    if (duration < 0)
        duration = _config.duration > 0 ? _config.duration : std::numeric_limits<double>::infinity();
    _emissionTime = duration;
    // Drops emission time carried over from an earlier run, so the first particle is due in the
    // first step. Particles still alive are kept.
    _frameTime = 0;
    // Arms the COMPLETE event again for this run.
    _completed = false;
    Redraw::request();
}

// Sends no event itself: _completed stays as it is, and the advanceTime step that finds no
// particles left reports the end.
void ParticleSystem::stop(bool clearParticles) {
    _emissionTime = 0;
    if (clearParticles && !_particles.empty()) {
        _particles.clear();
        Redraw::request();
    }
}

// Fills in the values for both emitter types; _advance uses the set that fits. Rates of change are
// spread over the particle's own lifetime, so each one reaches its end values as it dies.
void ParticleSystem::_spawn(Particle& p) {
    const ParticleConfig& c = _config;
    p = Particle{};
    p.totalTime = std::max(0.0f, spread(c.lifespan, c.lifespanVariance));
    p.x = spread(_emitterX, c.sourceVarianceX);
    p.y = spread(_emitterY, c.sourceVarianceY);
    // The birth position is kept apart from the emitter's, so radial and tangential acceleration
    // still refer to it after the emitter has moved.
    p.startX = _emitterX;
    p.startY = _emitterY;
    const float angle = spread(c.angle, c.angleVariance) * DEG;
    const float speed = spread(c.speed, c.speedVariance);
    p.velocityX = speed * std::cos(angle);
    p.velocityY = speed * std::sin(angle);
    p.emitRadius = spread(c.maxRadius, c.maxRadiusVariance);
    p.emitRotation = angle;
    p.emitRotationDelta = spread(c.rotatePerSecond, c.rotatePerSecondVariance) * DEG;
    p.radialAcceleration = spread(c.radialAcceleration, c.radialAccelerationVariance);
    p.tangentialAcceleration = spread(c.tangentialAcceleration, c.tangentialAccelerationVariance);
    // Keeps the divisions below finite when the variance brings the lifetime down to 0.
    const float life = std::max(p.totalTime, 1e-4f);
    // From radius 100 to 0 over 2 s this is -50 per second.
    p.emitRadiusDelta = (spread(c.minRadius, c.minRadiusVariance) - p.emitRadius) / life;
    const float startSize = std::max(0.0f, spread(c.startSize, c.startSizeVariance));
    const float endSize = std::max(0.0f, spread(c.endSize, c.endSizeVariance));
    p.size = startSize;
    p.sizeDelta = (endSize - startSize) / life;
    p.r = clamp01(spread(c.startColor.r, c.startColorVariance.r));
    p.g = clamp01(spread(c.startColor.g, c.startColorVariance.g));
    p.b = clamp01(spread(c.startColor.b, c.startColorVariance.b));
    p.a = clamp01(spread(c.startColor.a, c.startColorVariance.a));
    // The end colour is clamped before the difference is taken; otherwise a target beyond 0 to 1
    // would make the channel reach its limit too early.
    p.dr = (clamp01(spread(c.endColor.r, c.endColorVariance.r)) - p.r) / life;
    p.dg = (clamp01(spread(c.endColor.g, c.endColorVariance.g)) - p.g) / life;
    p.db = (clamp01(spread(c.endColor.b, c.endColorVariance.b)) - p.b) / life;
    p.da = (clamp01(spread(c.endColor.a, c.endColorVariance.a)) - p.a) / life;
    p.rotation = spread(c.startRotation, c.startRotationVariance) * DEG;
    p.rotationDelta = (spread(c.endRotation, c.endRotationVariance) * DEG - p.rotation) / life;
}

void ParticleSystem::_advance(Particle& p, float dt) {
    // Cuts the step to the life that remains, so a particle with 0.03 s left moves for 0.03 s of a
    // 0.1 s step and does not run past its end values.
    dt = std::min(dt, p.totalTime - p.currentTime);
    if (dt <= 0) return;
    p.currentTime += dt;
    if (_config.emitterType == ParticleConfig::EmitterType::Radial) {
        p.emitRotation += p.emitRotationDelta * dt;
        p.emitRadius += p.emitRadiusDelta * dt;
        // Worked out from the emitter's present position, so radial particles follow it when it
        // moves. The minus places the particle opposite its angle: at angle 0 and radius 100 it
        // sits 100 to the left.
        p.x = _emitterX - std::cos(p.emitRotation) * p.emitRadius;
        p.y = _emitterY - std::sin(p.emitRotation) * p.emitRadius;
    } else {
        const float dx = p.x - p.startX, dy = p.y - p.startY;
        // The lower limit avoids dividing by zero for a particle still at its birth position;
        // there both parts of the direction are 0 and only gravity acts.
        const float dist = std::max(0.01f, std::sqrt(dx * dx + dy * dy));
        const float rx = dx / dist, ry = dy / dist;
        // Tangential acceleration turns clockwise on screen (y down) when positive.
        const float ax = _config.gravityX + rx * p.radialAcceleration - ry * p.tangentialAcceleration;
        const float ay = _config.gravityY + ry * p.radialAcceleration + rx * p.tangentialAcceleration;
        // The velocity changes first and the new velocity moves the particle; swapping the two
        // would alter every path.
        p.velocityX += ax * dt;
        p.velocityY += ay * dt;
        p.x += p.velocityX * dt;
        p.y += p.velocityY * dt;
    }
    p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
    p.rotation += p.rotationDelta * dt;
    p.r = clamp01(p.r + p.dr * dt);
    p.g = clamp01(p.g + p.dg * dt);
    p.b = clamp01(p.b + p.db * dt);
    p.a = clamp01(p.a + p.da * dt);
}

void ParticleSystem::advanceTime(double seconds) {
    if (isDisposed() || seconds <= 0) return;
    // Living particles move (and the last ones vanish) in every step.
    if (!_particles.empty() || _emissionTime > 0) Redraw::request();
    // A call of 0.25 s runs as steps of 0.1, 0.1 and 0.05.
    while (seconds > 0) {
        const double step = std::min(seconds, MAX_STEP);
        seconds -= step;
        const float dt = static_cast<float>(step);
        for (auto& p : _particles) _advance(p, dt);
        // The dead are removed before emission, so their places can be filled within the same
        // step.
        std::erase_if(_particles, [](const Particle& p) { return p.currentTime >= p.totalTime; });
        if (_emissionTime > 0) {
            const float rate = _config.effectiveEmissionRate();
            // Emission stops with the emitter: only the time it still runs in this step emits.
            const double emitting = std::min(step, _emissionTime);
            if (rate > 0) {
                const double between = 1.0 / rate;
                // _frameTime is emission time not yet paid for: a particle is born while it is
                // above 0 and costs 1 / rate. At 10 per second and steps of 0.05 s, the first step
                // emits one and leaves -0.05, the second reaches 0 and emits none, the third emits
                // again.
                _frameTime += emitting;
                while (_frameTime > 0) {
                    // At the maximum the birth is skipped but its time is still spent, so no burst
                    // follows when places become free.
                    if (static_cast<int>(_particles.size()) < _config.maxParticles) {
                        Particle p;
                        _spawn(p);
                        // A particle born during the step has already lived the rest of it.
                        _advance(p, static_cast<float>(std::min(step, _frameTime + (step - emitting))));
                        if (p.currentTime < p.totalTime) _particles.push_back(p);
                    }
                    _frameTime -= between;
                }
            }
            // Frame steps of 1/60 s add up to a hair under the duration; that still ends it.
            if (!std::isinf(_emissionTime))
                _emissionTime = _emissionTime - step > 1e-7 ? _emissionTime - step : 0;
        }
        if (!_completed && _emissionTime <= 0 && _particles.empty()) {
            // Set before the event goes out, so a listener that calls start() keeps the false it
            // sets there.
            _completed = true;
            auto keepAlive = weak_from_this().lock();
            dispatchEventWith(Event::COMPLETE);
            if (isDisposed()) return;
        }
    }
}

void ParticleSystem::render(RenderSupport& support) {
    if (_particles.empty() || !_texture) return;
    const float tw = _texture->width(), th = _texture->height();
    if (tw <= 0 || th <= 0) return;
    // The buffers are members so their memory is reused from frame to frame.
    _vertices.resize(_particles.size() * 4);
    _indices.resize(_particles.size() * 6);
    static const float US[4] = {0, 1, 0, 1}, VS[4] = {0, 0, 1, 1};
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        // The picture is scaled so its width is the particle's size.
        const float s = p.size / tw;
        const float hw = tw * s / 2, hh = th * s / 2;
        const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
        const float cx[4] = {-hw, hw, -hw, hw}, cy[4] = {-hh, -hh, hh, hh};
        for (int k = 0; k < 4; ++k) {
            Vertex& v = _vertices[i * 4 + k];
            v.x = p.x + cx[k] * cs - cy[k] * sn;
            v.y = p.y + cx[k] * sn + cy[k] * cs;
            v.r = static_cast<std::uint8_t>(std::lround(p.r * 255));
            v.g = static_cast<std::uint8_t>(std::lround(p.g * 255));
            v.b = static_cast<std::uint8_t>(std::lround(p.b * 255));
            v.a = static_cast<std::uint8_t>(std::lround(p.a * 255));
            v.u = US[k];
            v.v = VS[k];
        }
        const int base = static_cast<int>(i * 4);
        // Corners run top left, top right, bottom left, bottom right; the two triangles share the
        // edge between corners 1 and 2.
        const int idx[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
        std::copy(idx, idx + 6, _indices.begin() + static_cast<long>(i * 6));
    }
    support.batchTriangles(_vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                           static_cast<int>(_indices.size()), _texture.get());
}

// A COMPLETE listener may call this from within advanceTime, which is not iterating over
// _particles at that point and returns once it sees the disposal.
void ParticleSystem::dispose() {
    _particles.clear();
    _emissionTime = 0;
    _completed = true;
    DisplayObject::dispose();
}

}  // namespace engine
