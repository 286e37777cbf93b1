/*
 * Works out how colours look to a viewer with a colour vision deficiency and how light or far
 * apart colours are. Both jobs start from 8-bit sRGB and decode it through one shared table to
 * linear light. The simulation multiplies by the matrix of the deficiency and encodes the result
 * again; the CIELAB path goes on through XYZ. The picture version of the simulation applies the
 * single-colour one to its pixels.
 */
#include "ColourVision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "Image.h"

namespace cvd {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Dichromat simulation matrices of Machado, Oliveira and Fernandes, "A Physiologically-based Model
// for Simulation of Color Vision Deficiency", IEEE Transactions on Visualization and Computer
// Graphics 15(6), 2009, table of severity 1.0. They act on linear RGB (sRGB primaries), so the
// colour is decoded from sRGB first and encoded again afterwards.
constexpr Matrix PROTANOPIA = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
// The rows of all three matrices add up to 1 within rounding, so greys, white and black keep their
// look. Some entries are negative, so a result can fall outside 0 to 1.
constexpr Matrix DEUTERANOPIA = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix TRITANOPIA = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

// Null means that the colour is left as it is; simulate relies on this for normal vision.
const Matrix* matrixOf(Deficiency d) {
    switch (d) {
        case Deficiency::Protanopia:
            return &PROTANOPIA;
        case Deficiency::Deuteranopia:
            return &DEUTERANOPIA;
        case Deficiency::Tritanopia:
            return &TRITANOPIA;
        case Deficiency::None:
            break;
    }
    return nullptr;
}

// sRGB transfer function, both ways, on [0, 1].
double toLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double toEncoded(double v) {
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// The 256 decoded values of an 8-bit channel.
const std::array<double, 256>& linearTable() {
    // Filled at the first call and kept, which spares a pow() per channel of each pixel.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = toLinear(i / 255.0);
        return t;
    }();
    return table;
}

// The clamp is needed because saturated colours leave the range: pure green seen with protanopia
// gives a red of 1.052583, which becomes 1 and so 255, where the cast would otherwise overflow a
// byte.
uint8_t encode(double linear) {
    const double v = toEncoded(std::clamp(linear, 0.0, 1.0));
    return static_cast<uint8_t>(std::lround(v * 255.0));
}

// The cube root is replaced by a straight line near black. Both pieces meet at e: there k * t is
// 8, and 24 / 116 equals the cube root, 6 / 29.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

}  // namespace

const std::vector<Deficiency>& dichromacies() {
    static const std::vector<Deficiency> all = {Deficiency::Deuteranopia, Deficiency::Protanopia,
                                                Deficiency::Tritanopia};
    return all;
}

std::string name(Deficiency d) {
    switch (d) {
        case Deficiency::None:
            return "normal";
        case Deficiency::Protanopia:
            return "protanopia";
        case Deficiency::Deuteranopia:
            return "deuteranopia";
        case Deficiency::Tritanopia:
            return "tritanopia";
    }
    return "normal";
}

// Compares with what name() writes, so the two cannot drift apart. The match is exact, case
// included, and "normal" gives None, which is a value and not an empty result.
std::optional<Deficiency> parseDeficiency(std::string_view text) {
    for (Deficiency d :
         {Deficiency::None, Deficiency::Protanopia, Deficiency::Deuteranopia, Deficiency::Tritanopia})
        if (text == name(d)) return d;
    return std::nullopt;
}

Rgb simulate(Deficiency d, Rgb colour) {
    const Matrix* m = matrixOf(d);
    if (!m) return colour;
    const auto& lin = linearTable();
    const double in[3] = {lin[colour.r], lin[colour.g], lin[colour.b]};
    double out[3];
    for (int row = 0; row < 3; ++row)
        out[row] = (*m)[row][0] * in[0] + (*m)[row][1] * in[1] + (*m)[row][2] * in[2];
    return {encode(out[0]), encode(out[1]), encode(out[2])};
}

atlas::Image simulate(Deficiency d, const atlas::Image& picture) {
    atlas::Image out = picture;
    if (d == Deficiency::None) return out;
    // Pictures hold few distinct colours: each is worked out once.
    std::unordered_map<uint32_t, Rgb> seenOf;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            uint8_t* p = out.pixel(x, y);
            // Alpha is left out of the key because it does not affect the simulated colour: pixels
            // that differ only in alpha share one entry.
            const uint32_t key = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            auto [it, added] = seenOf.try_emplace(key);
            if (added) it->second = simulate(d, Rgb{p[0], p[1], p[2]});
            const Rgb seen = it->second;
            p[0] = seen.r;
            p[1] = seen.g;
            p[2] = seen.b;
        }
    }
    return out;
}

Lab toLab(Rgb colour) {
    const auto& lin = linearTable();
    const double r = lin[colour.r], g = lin[colour.g], b = lin[colour.b];
    // sRGB (D65) to XYZ, then relative to the D65 white.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    // The white's Y is 1, so y needs no division. White thus gives x, y and z of 1, hence L 100
    // with a and b 0; black gives 116 * 16 / 116 - 16 = 0.
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double lightness(Rgb colour) {
    return toLab(colour).L;
}

double deltaE(const Lab& a, const Lab& b) {
    return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace cvd
