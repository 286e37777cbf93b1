#pragma once

namespace synth {

/// A second-order filter (RBJ cookbook forms), direct form II transposed.
class Biquad {
public:
    enum class Type { LowPass, HighPass, BandPass, Peak };

    /// Frequencies in Hz; q is the quality factor; gainDb only for Peak.
    void set(Type type, double frequency, double q, double gainDb = 0);
    double process(double x) {
        double y = _b0 * x + _z1;
        _z1 = _b1 * x - _a1 * y + _z2;
        _z2 = _b2 * x - _a2 * y;
        return y;
    }
    void reset() { _z1 = _z2 = 0; }

private:
    double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    double _z1 = 0, _z2 = 0;
};

}  // namespace synth
