#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Score.h"

namespace synth {

class Rng;

/// Renders the notes of one instrument definition into mono samples.
///
/// Voices: tone (subtractive/FM oscillator), noise (filtered noise burst), kick, snare, hat,
/// clap, tom, shaker, organ, vocal (formant voice), crowd (a cheering crowd), thunder.
/// Every voice also takes gain (dB), pan (-1..1), reverb and echo (send levels 0..1).
class Instrument {
public:
    /// Checks the voice kind and every parameter name; throws std::invalid_argument.
    explicit Instrument(const InstrumentDef& def);

    /// The note's samples from its start, including its release and ring-out.
    std::vector<float> render(const NoteEvent& note, Rng& rng) const;

    double pan() const { return _pan; }
    double reverbSend() const { return _reverb; }
    double echoSend() const { return _echo; }
    const std::string& name() const { return _name; }

private:
    double num(const std::string& key, double fallback) const;
    std::string text(const std::string& key, const std::string& fallback) const;

    std::vector<float> tone(const NoteEvent& n, Rng& rng) const;
    std::vector<float> noise(const NoteEvent& n, Rng& rng) const;
    std::vector<float> kick(const NoteEvent& n, Rng& rng) const;
    std::vector<float> snare(const NoteEvent& n, Rng& rng) const;
    std::vector<float> hat(const NoteEvent& n, Rng& rng) const;
    std::vector<float> clap(const NoteEvent& n, Rng& rng) const;
    std::vector<float> tom(const NoteEvent& n, Rng& rng) const;
    std::vector<float> shaker(const NoteEvent& n, Rng& rng) const;
    std::vector<float> organ(const NoteEvent& n, Rng& rng) const;
    std::vector<float> vocal(const NoteEvent& n, Rng& rng) const;
    std::vector<float> crowd(const NoteEvent& n, Rng& rng) const;
    std::vector<float> thunder(const NoteEvent& n, Rng& rng) const;

    using Render = std::vector<float> (Instrument::*)(const NoteEvent&, Rng&) const;
    struct Voice {
        Render render;
        std::set<std::string> keys;  ///< its own parameters (the common ones aside)
    };
    /// Every voice by name.
    static const std::map<std::string, Voice>& voices();

    std::string _name, _voice;
    std::map<std::string, std::string> _params;
    double _gain = 1, _pan = 0, _reverb = 0, _echo = 0;
    Render _render = nullptr;
};

}  // namespace synth
