#pragma once

#include <vector>

#include "Score.h"

namespace synth {

/// Interleaved stereo samples at SAMPLE_RATE.
struct StereoBuffer {
    std::vector<float> samples;  ///< left, right, left, right...
    size_t frames() const { return samples.size() / 2; }
};

/// Loudness targets of one family of sounds.
struct LoudnessTarget {
    double rmsDb;   ///< RMS of the sound's loud part
    double peakDb;  ///< ceiling for the highest sample
};

/// Turns a score into finished samples: mixing, echo and reverb, loop wrapping, loudness.
class Renderer {
public:
    /// Renders and normalises; a looping score comes out exactly `length` long and continuous
    /// across its end and start. Throws std::invalid_argument on bad instrument parameters.
    static StereoBuffer render(const Score& score);
    /// The family's targets: musics sit well below effects so that effects read over them.
    static LoudnessTarget target(const std::string& kind);
    /// RMS (linear) over the 50 ms windows within 20 dB of the loudest one.
    static double activeRms(const StereoBuffer& buffer);
    static double peak(const StereoBuffer& buffer);
};

}  // namespace synth
