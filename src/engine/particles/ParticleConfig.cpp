#include "engine/particles/ParticleConfig.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/assets/XmlElement.h"
#include "engine/assets/XmlNumbers.h"

namespace engine {

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

BlendMode ParticleConfig::blendMode() const {
    // GL_ONE = 1, GL_ONE_MINUS_SRC_ALPHA = 771: a destination of ONE adds light.
    return blendDestination == 1 ? BlendMode::Add : BlendMode::Normal;
}

float ParticleConfig::effectiveEmissionRate() const {
    if (emissionRate >= 0) return emissionRate;
    return lifespan > 0 ? static_cast<float>(maxParticles) / lifespan : 0;
}

ParticleConfig ParticleConfig::parse(const std::string& xml, const std::string& fileName) {
    XmlElement root;
    try {
        root = XmlElement::parse(xml);
    } catch (const XmlError& e) {
        throw std::runtime_error(fileName + ": " + e.what());
    }
    if (root.name != "particleEmitterConfig")
        throw std::runtime_error(fileName + ": the root element is not <particleEmitterConfig>");
    ParticleConfig c;
    // Element names are matched without case: files in the wild write both "FinishParticleSizeVariance"
    // and "finishParticleSizeVariance".
    auto find = [&](const char* name) -> const XmlElement* {
        const std::string want = lower(name);
        for (const auto& e : root.children)
            if (lower(e.name) == want) return &e;
        return nullptr;
    };
    auto ctx = [&](const char* name) { return fileName + ", <" + name + ">"; };
    auto value = [&](const char* name, float& out) {
        if (auto* e = find(name)) out = xmlNumber(*e, "value", ctx(name), out);
    };
    auto point = [&](const char* name, float& x, float& y) {
        if (auto* e = find(name)) {
            x = xmlNumber(*e, "x", ctx(name), x);
            y = xmlNumber(*e, "y", ctx(name), y);
        }
    };
    auto color = [&](const char* name, Color4& out) {
        if (auto* e = find(name)) {
            out.r = std::clamp(xmlNumber(*e, "red", ctx(name), out.r), 0.0f, 1.0f);
            out.g = std::clamp(xmlNumber(*e, "green", ctx(name), out.g), 0.0f, 1.0f);
            out.b = std::clamp(xmlNumber(*e, "blue", ctx(name), out.b), 0.0f, 1.0f);
            out.a = std::clamp(xmlNumber(*e, "alpha", ctx(name), out.a), 0.0f, 1.0f);
        }
    };
    float type = 0, maxParticles = 100, blendSrc = 770, blendDst = 771;
    value("emitterType", type);
    value("maxParticles", maxParticles);
    if (type != 0 && type != 1)
        throw std::runtime_error(ctx("emitterType") + ": must be 0 (gravity) or 1 (radial)");
    c.emitterType = type == 1 ? EmitterType::Radial : EmitterType::Gravity;
    c.maxParticles = static_cast<int>(std::clamp(maxParticles, 0.0f, 100000.0f));
    value("emissionRate", c.emissionRate);
    value("duration", c.duration);
    point("sourcePositionVariance", c.sourceVarianceX, c.sourceVarianceY);
    value("particleLifeSpan", c.lifespan);
    value("particleLifespanVariance", c.lifespanVariance);
    value("startParticleSize", c.startSize);
    value("startParticleSizeVariance", c.startSizeVariance);
    value("finishParticleSize", c.endSize);
    value("finishParticleSizeVariance", c.endSizeVariance);
    value("rotationStart", c.startRotation);
    value("rotationStartVariance", c.startRotationVariance);
    value("rotationEnd", c.endRotation);
    value("rotationEndVariance", c.endRotationVariance);
    color("startColor", c.startColor);
    color("startColorVariance", c.startColorVariance);
    color("finishColor", c.endColor);
    color("finishColorVariance", c.endColorVariance);
    value("angle", c.angle);
    value("angleVariance", c.angleVariance);
    value("speed", c.speed);
    value("speedVariance", c.speedVariance);
    point("gravity", c.gravityX, c.gravityY);
    value("radialAcceleration", c.radialAcceleration);
    value("radialAccelVariance", c.radialAccelerationVariance);
    value("tangentialAcceleration", c.tangentialAcceleration);
    value("tangentialAccelVariance", c.tangentialAccelerationVariance);
    value("maxRadius", c.maxRadius);
    value("maxRadiusVariance", c.maxRadiusVariance);
    value("minRadius", c.minRadius);
    value("minRadiusVariance", c.minRadiusVariance);
    value("rotatePerSecond", c.rotatePerSecond);
    value("rotatePerSecondVariance", c.rotatePerSecondVariance);
    value("blendFuncSource", blendSrc);
    value("blendFuncDestination", blendDst);
    c.blendSource = static_cast<int>(blendSrc);
    c.blendDestination = static_cast<int>(blendDst);
    if (auto* t = find("texture"))
        if (auto* n = t->attribute("name")) c.textureName = *n;
    c.lifespan = std::max(0.0f, c.lifespan);
    return c;
}

}  // namespace engine
