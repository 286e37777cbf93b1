/*
 * Computes the coefficients of a second-order filter from its type, corner frequency, q and, for
 * Peak, a gain in decibels.
 */
#include "Biquad.h"

#include <algorithm>
#include <cmath>

#include "Constants.h"

namespace synth {

void Biquad::set(Type type, double frequency, double q, double gainDb) {
    // Keep the corner safely below Nyquist and the q sane, whatever a score asks.
    double f = std::clamp(frequency, 10.0, SAMPLE_RATE * 0.45);
    q = std::clamp(q, 0.05, 40.0);
    double w = 2 * PI * f / SAMPLE_RATE, cw = std::cos(w), sw = std::sin(w);
    double alpha = sw / (2 * q);
    double b0, b1, b2, a0, a1, a2;
    switch (type) {
        case Type::LowPass:
            b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
            a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case Type::HighPass:
            b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
            a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case Type::BandPass:  // 0 dB peak gain
            b0 = alpha, b1 = 0, b2 = -alpha;
            a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case Type::Peak:
        default: {
            // A is the square root of the wanted gain, because the centre frequency gets A * A: 6
            // dB gives A of about 1.41 and a gain of about 2.
            double A = std::pow(10.0, gainDb / 40);
            b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
            a0 = 1 + alpha / A, a1 = -2 * cw, a2 = 1 - alpha / A;
            break;
        }
    }
    // Dividing by a0 makes the leading feedback coefficient 1, so it need not be stored.
    _b0 = b0 / a0, _b1 = b1 / a0, _b2 = b2 / a0, _a1 = a1 / a0, _a2 = a2 / a0;
}

}  // namespace synth
