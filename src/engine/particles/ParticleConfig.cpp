/*
 * Turns the XML text of an emitter design into a ParticleConfig and derives the blend mode and the
 * emission rate from the stored numbers. parse builds the element tree, then walks three tables
 * that tie an element name to a member pointer, so a further numeric setting needs a member and a
 * table row but no new parsing code. An element that is absent leaves its member at the default
 * from the header. Reading errors leave parse as exceptions, so a half-filled config is not
 * returned.
 */
#include "engine/particles/ParticleConfig.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/core/XmlElement.h"
#include "engine/core/XmlNumbers.h"

namespace engine {

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char holds for bytes above 127.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A null y marks a setting with one number; with y set, the element carries a pair.
struct Field {
    const char* name;
    float ParticleConfig::*x;
    float ParticleConfig::*y = nullptr;
};
using C = ParticleConfig;
// The plain fields are split around COLOURS because colours need another member type while parse
// still has to visit everything in one fixed order.
constexpr Field FIELDS_BEFORE_COLOURS[] = {
    {"emissionRate", &C::emissionRate},
    {"duration", &C::duration},
    {"sourcePositionVariance", &C::sourceVarianceX, &C::sourceVarianceY},
    {"particleLifeSpan", &C::lifespan},
    {"particleLifespanVariance", &C::lifespanVariance},
    {"startParticleSize", &C::startSize},
    {"startParticleSizeVariance", &C::startSizeVariance},
    {"finishParticleSize", &C::endSize},
    {"finishParticleSizeVariance", &C::endSizeVariance},
    {"rotationStart", &C::startRotation},
    {"rotationStartVariance", &C::startRotationVariance},
    {"rotationEnd", &C::endRotation},
    {"rotationEndVariance", &C::endRotationVariance},
};
struct ColourField {
    const char* name;
    ParticleConfig::Color4 ParticleConfig::*colour;
};
constexpr ColourField COLOURS[] = {
    {"startColor", &C::startColor},
    {"startColorVariance", &C::startColorVariance},
    {"finishColor", &C::endColor},
    {"finishColorVariance", &C::endColorVariance},
};
constexpr Field FIELDS_AFTER_COLOURS[] = {
    {"angle", &C::angle},
    {"angleVariance", &C::angleVariance},
    {"speed", &C::speed},
    {"speedVariance", &C::speedVariance},
    {"gravity", &C::gravityX, &C::gravityY},
    {"radialAcceleration", &C::radialAcceleration},
    {"radialAccelVariance", &C::radialAccelerationVariance},
    {"tangentialAcceleration", &C::tangentialAcceleration},
    {"tangentialAccelVariance", &C::tangentialAccelerationVariance},
    {"maxRadius", &C::maxRadius},
    {"maxRadiusVariance", &C::maxRadiusVariance},
    {"minRadius", &C::minRadius},
    {"minRadiusVariance", &C::minRadiusVariance},
    {"rotatePerSecond", &C::rotatePerSecond},
    {"rotatePerSecondVariance", &C::rotatePerSecondVariance},
};

}  // namespace

// Only the destination factor decides: the default pair 770, 771 gives Normal, and 770, 1 gives
// Add.
BlendMode ParticleConfig::blendMode() const {
    // GL_ONE = 1, GL_ONE_MINUS_SRC_ALPHA = 771: a destination of ONE adds light.
    return blendDestination == 1 ? BlendMode::Add : BlendMode::Normal;
}

// A rate of 0 counts as given and emits nothing. When derived, 100 particles with a lifespan of 2
// s give 50 per second, about enough to keep the maximum alive; a lifespan of 0 gives 0 instead of
// a division by zero.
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
        // Searches the root's direct children only, and the first match wins over later
        // duplicates. The returned pointer refers into root, so it must not outlive it.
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
    // A <name value=".."/> element, or <name x=".." y=".."/> for fields with a second member.
    auto field = [&](const Field& f) {
        if (f.y)
            point(f.name, c.*f.x, c.*f.y);
        else
            value(f.name, c.*f.x);
    };
    auto color = [&](const char* name, Color4& out) {
        if (auto* e = find(name)) {
            // Out-of-range channels are pulled in without an error, so red="1.5" becomes 1; this
            // applies to the colour variances too.
            out.r = std::clamp(xmlNumber(*e, "red", ctx(name), out.r), 0.0f, 1.0f);
            out.g = std::clamp(xmlNumber(*e, "green", ctx(name), out.g), 0.0f, 1.0f);
            out.b = std::clamp(xmlNumber(*e, "blue", ctx(name), out.b), 0.0f, 1.0f);
            out.a = std::clamp(xmlNumber(*e, "alpha", ctx(name), out.a), 0.0f, 1.0f);
        }
    };
    // These are read as floats because value writes floats, and converted below. They overwrite
    // the members even when the element is absent, so their start values must match the header's
    // defaults.
    float type = 0, maxParticles = 100, blendSrc = 770, blendDst = 771;
    value("emitterType", type);
    value("maxParticles", maxParticles);
    // Tested before any conversion, so 0.5 is refused rather than cut down to 0.
    if (type != 0 && type != 1)
        throw std::runtime_error(ctx("emitterType") + ": must be 0 (gravity) or 1 (radial)");
    c.emitterType = type == 1 ? EmitterType::Radial : EmitterType::Gravity;
    // Clamping comes before the cast because converting a float beyond the range of int is
    // undefined; 250000 becomes 100000 and -5 becomes 0.
    c.maxParticles = static_cast<int>(std::clamp(maxParticles, 0.0f, 100000.0f));
    // Always in this order, which decides the element named when several are faulty.
    for (const Field& f : FIELDS_BEFORE_COLOURS) field(f);
    for (const ColourField& f : COLOURS) color(f.name, c.*f.colour);
    for (const Field& f : FIELDS_AFTER_COLOURS) field(f);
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
