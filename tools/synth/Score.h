#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace synth {

/// One instrument of a score: a voice kind with its parameters as written.
struct InstrumentDef {
    std::string name;
    std::string voice;
    std::map<std::string, std::string> params;
};

/// One note to render. Times in seconds; pitch is a (possibly fractional) MIDI note number.
struct NoteEvent {
    size_t instrument = 0;  ///< index into Score::instruments
    double start = 0;
    double duration = 0;
    double pitch = 60;
    double velocity = 0.8;
};

/// A parsed score: a sound effect or a music, with its instruments and notes.
///
/// The text format, one statement a line (a line that starts with blanks continues the one
/// above; '#' starts a comment):
///   kind music|effect|voice           loudness family
///   tempo BPM                         (default 60, so that a beat is a second)
///   length N bars|beats|seconds       total length; a music loops over exactly this
///   loop                              render the tail past the end into the head
///   tail SECONDS                      time rendered after the last note (or wrapped)
///   seed N
///   reverb size=0..1 damping=0..1
///   echo time=BEATS feedback=0..1 damping=0..1
///   level rms=DB peak=DB              overrides the family's loudness targets
///   instrument NAME VOICE key=value...
///   phrase NAME: TOKENS
///   play INSTR at BEAT [transpose=N] [repeat=N every=BEATS]: TOKENS
///   beat INSTR at BEAT step=BEATS [repeat=N] [note=C2]: x.o.X...
///   chords INSTR at BEAT style=block|stab|arp|arp16|bass|pulse [octave=N] [per=BEATS]
///          [repeat=N] [velocity=V]: C G Am F7 ...
/// Tokens: notes like C4, F#5, Bb3 with an optional /BEATS duration and @VELOCITY (both stay
/// in force for the following tokens), r for a rest, [C4 E4 G4] for a chord, $PHRASE or
/// $PHRASE*N, and | as a bar line (ignored).
struct Score {
    std::string name;
    std::string kind = "effect";
    double tempo = 60;
    double length = 0;  ///< seconds; 0 for "until the last note has died away"
    bool loop = false;
    double tail = 2;
    uint64_t seed = 1;
    double reverbSize = 0.5, reverbDamping = 0.5;
    double echoTime = 0.75, echoFeedback = 0.3, echoDamping = 0.3;  ///< echo time in beats
    bool hasLevel = false;
    double rmsDb = 0, peakDb = 0;
    std::vector<InstrumentDef> instruments;
    std::vector<NoteEvent> notes;

    /// Parses a score; errors throw std::runtime_error "<name>:<line>: <problem>".
    static Score parse(const std::string& text, const std::string& name);
    /// Reads and parses a file; errors name the file.
    static Score load(const std::string& path);
    /// Seconds per beat.
    double beat() const { return 60.0 / tempo; }
};

/// MIDI number of a note name such as "C4", "F#5" or "Bb3"; throws std::invalid_argument.
int parseNoteName(const std::string& text);

}  // namespace synth
