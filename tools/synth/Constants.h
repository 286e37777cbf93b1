#pragma once

namespace synth {

inline constexpr int SAMPLE_RATE = 44100;
inline constexpr double PI = 3.14159265358979323846;

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteFrequency(double midiNote);
/// Linear gain of a level in decibels.
double dbToGain(double db);
/// Level in decibels of a linear gain (-200 for silence).
double gainToDb(double gain);

}  // namespace synth
