/*
 * Converts note numbers to hertz and decibels to and from linear gain, flooring near-silence
 * before the logarithm.
 */
#include "Constants.h"

#include <cmath>

namespace synth {

double noteFrequency(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}
double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}
double gainToDb(double gain) {
    return gain > 1e-10 ? 20.0 * std::log10(gain) : -200.0;
}

}  // namespace synth
