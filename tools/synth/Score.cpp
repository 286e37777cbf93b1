/*
 * Reads the text form of a score and unrolls it into a flat, time-sorted list of notes. Lines are
 * first joined into logical statements, and each is run at once against the score being built, so
 * instruments and phrases must be defined before a statement that plays them. Phrases, repeats,
 * drum patterns and chord styles all end up as single notes held in beats. A closing step converts
 * beats to seconds and sorts, since the tempo may be set anywhere in the text. Helpers throw plain
 * messages, and the outer parser adds the score's name and, for statements, the line.
 */
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace synth {

namespace {

// This caps one repeat count. Nested repeats multiply, so the totals are held by the note and
// token limits.
constexpr int MAX_REPEAT = 10000;
constexpr int MAX_NOTES = 200000;
constexpr int MAX_DEPTH = 16;
// Rests add no note, so nested repeats of rests are bounded by the tokens walked instead.
constexpr long MAX_TOKENS = 5000000;

// An all-blank string yields an empty one, which callers use as their test for blank input.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// std::stod stops at the first character it can't use, so comparing the used length refuses "3x".
// It also accepts "inf" and "nan", which the finite check refuses. Range checks elsewhere rely on
// that, since NaN would pass comparisons such as v < 1.
double toNumber(const std::string& s) {
    size_t used = 0;
    double v = std::stod(s, &used);
    if (used != s.size() || !std::isfinite(v)) throw std::invalid_argument("not a number: \"" + s + "\"");
    return v;
}

// A repeat count; anything out of range (or not whole) is refused before it becomes an int.
int toCount(const std::string& s) {
    double v = toNumber(s);
    if (v < 1 || v > MAX_REPEAT || v != std::floor(v)) throw std::invalid_argument("repeat out of range: " + s);
    return static_cast<int>(v);
}

// Splits "key=value" words; anything else is an error.
std::map<std::string, std::string> keyValues(const std::vector<std::string>& ws, size_t from) {
    std::map<std::string, std::string> kv;
    for (size_t i = from; i < ws.size(); ++i) {
        auto eq = ws[i].find('=');
        if (eq == std::string::npos || eq == 0)
            throw std::invalid_argument("expected key=value, got \"" + ws[i] + "\"");
        // The split is at the first '=', so a value may be empty or contain another '='. A
        // repeated key keeps its last value.
        kv[ws[i].substr(0, eq)] = ws[i].substr(eq + 1);
    }
    return kv;
}

// Splits a token list, keeping bracketed chords together.
std::vector<std::string> tokens(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : s) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (depth < 0) throw std::invalid_argument("unbalanced ]");
        // Blanks inside brackets stay in the token: "[C4 E4]/2 r" becomes "[C4 E4]/2" and "r".
        // Empty tokens are not stored, so later code may read a token's first character.
        if ((c == ' ' || c == '\t') && depth == 0) {
            if (!cur.empty()) out.push_back(cur), cur.clear();
        } else {
            cur += c;
        }
    }
    if (depth != 0) throw std::invalid_argument("unbalanced [");
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The root is a semitone within the octave, 0 for C to 11 for B, and the intervals are semitones
// above it. The octave is added when the chord is played.
struct Chord {
    int root = 0;
    std::vector<int> intervals;
};

Chord parseChord(const std::string& symbol) {
    if (symbol.empty() || symbol[0] < 'A' || symbol[0] > 'G')
        throw std::invalid_argument("bad chord \"" + symbol + "\"");
    // The table is indexed from the letter A but counts semitones from C, which is why it starts
    // at 9.
    static const int BASE[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    Chord c;
    c.root = BASE[symbol[0] - 'A'];
    size_t i = 1;
    // At most one accidental is taken and the rest must be a known quality. "Bb7" gives root 11 -
    // 1 = 10 and quality "7".
    if (i < symbol.size() && (symbol[i] == '#' || symbol[i] == 'b')) c.root += symbol[i++] == '#' ? 1 : -1;
    std::string q = symbol.substr(i);
    if (q.empty())
        c.intervals = {0, 4, 7};
    else if (q == "m")
        c.intervals = {0, 3, 7};
    else if (q == "7")
        c.intervals = {0, 4, 7, 10};
    else if (q == "m7")
        c.intervals = {0, 3, 7, 10};
    else if (q == "maj7")
        c.intervals = {0, 4, 7, 11};
    else if (q == "6")
        c.intervals = {0, 4, 7, 9};
    else if (q == "sus4")
        c.intervals = {0, 5, 7};
    else if (q == "sus2")
        c.intervals = {0, 2, 7};
    else if (q == "dim")
        c.intervals = {0, 3, 6};
    else if (q == "add9")
        c.intervals = {0, 4, 7, 14};
    else
        throw std::invalid_argument("unknown chord quality \"" + symbol + "\"");
    // Accidentals can leave the octave: Cb gives -1 and becomes 11, B# gives 12 and becomes 0.
    c.root = (c.root + 12) % 12;
    return c;
}

// Applies statements one by one to a Score it refers to but does not own, so that Score must
// outlive it. Until finish() runs, note times are in beats; finish() must run once, after the last
// statement, because a second run would scale the times again.
class Parser {
public:
    Parser(Score& score) : _score(score) {}

    void statement(const std::string& line) {
        // Options stand before the first colon and the musical content after it. Only the first
        // colon splits, so the body may hold others.
        auto colon = line.find(':');
        std::string head = colon == std::string::npos ? line : line.substr(0, colon);
        std::string body = colon == std::string::npos ? "" : line.substr(colon + 1);
        auto ws = words(head);
        if (ws.empty()) return;
        const std::string& cmd = ws[0];
        // The count includes the command word, so need(2) asks for one argument.
        auto need = [&](size_t n) {
            if (ws.size() < n) throw std::invalid_argument(cmd + ": missing argument");
        };
        if (cmd == "kind") {
            need(2);
            if (ws[1] != "music" && ws[1] != "effect" && ws[1] != "voice")
                throw std::invalid_argument("kind must be music, effect or voice");
            _score.kind = ws[1];
        } else if (cmd == "tempo") {
            need(2);
            _score.tempo = toNumber(ws[1]);
            if (_score.tempo < 10 || _score.tempo > 1000) throw std::invalid_argument("tempo out of range");
        } else if (cmd == "length") {
            need(3);
            double n = toNumber(ws[1]);
            // A bar is four beats. Bars and beats are stored as beats, because a later tempo line
            // may still change their length in seconds.
            _lengthBeats = ws[2] == "bars" ? n * 4 : ws[2] == "beats" ? n : -1;
            if (ws[2] == "seconds")
                _lengthSeconds = n;
            else if (_lengthBeats < 0)
                throw std::invalid_argument("length unit must be bars, beats or seconds");
            if (n <= 0 || n > 100000) throw std::invalid_argument("length out of range");
        } else if (cmd == "loop") {
            _score.loop = true;
        } else if (cmd == "tail") {
            need(2);
            _score.tail = std::clamp(toNumber(ws[1]), 0.0, 20.0);
        } else if (cmd == "seed") {
            need(2);
            _score.seed = static_cast<uint64_t>(std::llround(std::fabs(toNumber(ws[1]))));
        } else if (cmd == "reverb") {
            auto kv = keyValues(ws, 1);
            if (kv.count("size")) _score.reverbSize = toNumber(kv["size"]);
            if (kv.count("damping")) _score.reverbDamping = toNumber(kv["damping"]);
        } else if (cmd == "echo") {
            auto kv = keyValues(ws, 1);
            if (kv.count("time")) _score.echoTime = std::clamp(toNumber(kv["time"]), 0.01, 16.0);
            if (kv.count("feedback")) _score.echoFeedback = std::clamp(toNumber(kv["feedback"]), 0.0, 0.95);
            if (kv.count("damping")) _score.echoDamping = std::clamp(toNumber(kv["damping"]), 0.0, 1.0);
        } else if (cmd == "level") {
            auto kv = keyValues(ws, 1);
            _score.hasLevel = true;
            // at() throws when a key is absent, so a level needs both rms and peak.
            _score.rmsDb = toNumber(kv.at("rms"));
            _score.peakDb = toNumber(kv.at("peak"));
        } else if (cmd == "instrument") {
            need(3);
            if (findInstrument(ws[1], false) >= 0)
                throw std::invalid_argument("instrument " + ws[1] + " defined twice");
            // The voice and its parameters are stored as text here; the Instrument constructor
            // checks them at render time.
            InstrumentDef def{ws[1], ws[2], keyValues(ws, 3)};
            _score.instruments.push_back(def);
        } else if (cmd == "phrase") {
            need(2);
            if (colon == std::string::npos) throw std::invalid_argument("phrase needs ':'");
            // The tokens are interpreted when played, not here. A phrase may thus name another
            // that is defined further down, provided both exist by the time of the play.
            // Redefining a phrase affects later plays alone, since earlier ones are already
            // unrolled.
            _phrases[ws[1]] = tokens(body);
        } else if (cmd == "play" || cmd == "beat" || cmd == "chords") {
            need(4);
            if (ws[2] != "at") throw std::invalid_argument(cmd + ": expected 'at BEAT'");
            if (colon == std::string::npos) throw std::invalid_argument(cmd + " needs ':'");
            // A missing instrument throws in this call, so the -1 result never reaches the
            // unsigned cast.
            auto instrument = static_cast<size_t>(findInstrument(ws[1], true));
            double at = toNumber(ws[3]);
            auto kv = keyValues(ws, 4);
            int repeat = kv.count("repeat") ? toCount(kv["repeat"]) : 1;
            if (repeat < 1 || repeat > MAX_REPEAT) throw std::invalid_argument("repeat out of range");
            if (cmd == "play")
                play(instrument, at, kv, repeat, body);
            else if (cmd == "beat")
                beat(instrument, at, kv, repeat, body);
            else
                chords(instrument, at, kv, repeat, body);
        } else {
            throw std::invalid_argument("unknown statement \"" + cmd + "\"");
        }
    }

    // One tempo covers the whole score: the last value set also applies to notes written above it.
    void finish() {
        // A length in seconds takes precedence over one in beats.
        if (_lengthSeconds > 0)
            _score.length = _lengthSeconds;
        else if (_lengthBeats > 0)
            _score.length = _lengthBeats * _score.beat();
        // The renderer wraps a loop's tail by this length, so it can't be left open.
        if (_score.loop && _score.length <= 0) throw std::invalid_argument("a loop needs a length");
        for (auto& n : _score.notes) {
            n.start *= _score.beat();
            n.duration *= _score.beat();
        }
        // Stability keeps simultaneous notes in the order they were written. The renderer draws
        // random numbers in this order, so an unstable sort could change the sound.
        std::stable_sort(_score.notes.begin(), _score.notes.end(),
                         [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
    }

private:
    int findInstrument(const std::string& name, bool required) {
        for (size_t i = 0; i < _score.instruments.size(); ++i)
            if (_score.instruments[i].name == name) return static_cast<int>(i);
        if (required) throw std::invalid_argument("unknown instrument \"" + name + "\"");
        return -1;
    }

    // All notes enter the score here, so the limit on their number and the check on their start
    // cover each playing style. Velocity is clamped to 0..2 rather than refused.
    void add(size_t instrument, double start, double duration, double pitch, double velocity) {
        if (_score.notes.size() >= MAX_NOTES) throw std::invalid_argument("too many notes");
        if (start < 0) throw std::invalid_argument("a note starts before the beginning");
        _score.notes.push_back({instrument, start, duration, pitch, std::clamp(velocity, 0.0, 2.0)});
    }

    // Plays a token list from a beat; returns the beat after it. Duration and velocity carry over.
    double sequence(size_t instrument, double at, const std::vector<std::string>& toks, double transpose,
                    double& duration, double& velocity, int depth) {
        if (depth > MAX_DEPTH)
            throw std::invalid_argument("phrases nest too deeply (or refer to themselves)");
        for (const auto& t : toks) {
            // The counter belongs to the parser and is not reset, so it bounds the whole score
            // rather than one statement. Bar lines count too.
            if (++_tokensWalked > MAX_TOKENS)
                throw std::invalid_argument("the score unrolls to too many notes and rests");
            if (t == "|") continue;
            // "$riff*4" plays the phrase "riff" four times; without a star it plays once.
            if (t[0] == '$') {
                std::string name = t.substr(1);
                int times = 1;
                auto star = name.find('*');
                if (star != std::string::npos) {
                    times = toCount(name.substr(star + 1));
                    name = name.substr(0, star);
                    if (times < 1 || times > MAX_REPEAT) throw std::invalid_argument("repeat out of range");
                }
                auto it = _phrases.find(name);
                if (it == _phrases.end()) throw std::invalid_argument("unknown phrase \"" + name + "\"");
                // Each pass starts where the last one ended. Duration and velocity are passed by
                // reference, so a change inside the phrase still holds for the next pass and for
                // the tokens after it.
                for (int k = 0; k < times; ++k)
                    at = sequence(instrument, at, it->second, transpose, duration, velocity, depth + 1);
                continue;
            }
            // Split off /duration and @velocity.
            std::string core = t;
            auto at2 = core.find('@');
            if (at2 != std::string::npos) {
                velocity = toNumber(core.substr(at2 + 1));
                core = core.substr(0, at2);
            }
            auto slash = core.rfind('/');
            // A slash before a closing bracket is not a duration for the chord. "[C4 E4]/2" sets 2
            // beats, while "[C4/2 E4]" keeps its slash and fails as a bad note.
            if (slash != std::string::npos && core.find(']', slash) == std::string::npos) {
                duration = toNumber(core.substr(slash + 1));
                if (duration <= 0 || duration > 1000)
                    throw std::invalid_argument("bad duration in \"" + t + "\"");
                core = core.substr(0, slash);
            }
            // A rest moves time without a note, and its duration carries on too: after "r/2", a
            // plain "C4" lasts 2 beats.
            if (core == "r") {
                at += duration;
                continue;
            }
            std::vector<std::string> pitches;
            if (core.front() == '[') {
                if (core.back() != ']') throw std::invalid_argument("bad chord \"" + t + "\"");
                pitches = words(core.substr(1, core.size() - 2));
            } else {
                pitches = {core};
            }
            // Chord notes share one start, and time moves on once for the whole group.
            for (const auto& p : pitches)
                add(instrument, at, duration, parseNoteName(p) + transpose, velocity);
            at += duration;
        }
        return at;
    }

    void play(size_t instrument, double at, std::map<std::string, std::string>& kv, int repeat,
              const std::string& body) {
        double transpose = kv.count("transpose") ? std::clamp(toNumber(kv["transpose"]), -48.0, 48.0) : 0;
        auto toks = tokens(body);
        double every = kv.count("every") ? toNumber(kv["every"]) : -1;
        // These defaults are set once, before the repeats. With "C4 D4/2" played twice, C4 lasts 1
        // beat in the first pass and 2 in the second, because the 2 carries over.
        double duration = 1, velocity = 0.8;
        double start = at;
        for (int k = 0; k < repeat; ++k) {
            double end = sequence(instrument, start, toks, transpose, duration, velocity, 0);
            // A positive "every" spaces the starts of the repeats evenly, so passes longer than it
            // overlap. Otherwise each pass begins where the previous one ended.
            start = every > 0 ? start + every : end;
        }
    }

    void beat(size_t instrument, double at, std::map<std::string, std::string>& kv, int repeat,
              const std::string& body) {
        double step = kv.count("step") ? toNumber(kv["step"]) : 0.25;
        if (step <= 0) throw std::invalid_argument("step must be positive");
        double pitch = kv.count("note") ? parseNoteName(kv["note"]) : 60;
        std::string pattern;
        // Blanks and bar lines are just for reading and take no time.
        for (char c : body)
            if (c != ' ' && c != '\t' && c != '|') pattern += c;
        if (pattern.empty()) throw std::invalid_argument("empty beat pattern");
        double t = at;
        for (int k = 0; k < repeat; ++k) {
            for (char c : pattern) {
                // -1 marks an unknown character, while 0 is a silent step that still moves time.
                // "X.x." with the default step gives notes at 0 and 0.5 beats and ends at beat 1.
                double v = c == 'X' ? 1.0 : c == 'x' ? 0.85 : c == 'o' ? 0.55 : c == '.' || c == '-' ? 0 : -1;
                if (v < 0) throw std::invalid_argument(std::string("bad beat step '") + c + "'");
                if (v > 0) add(instrument, t, step, pitch, v);
                t += step;
            }
        }
    }

    void chords(size_t instrument, double at, std::map<std::string, std::string>& kv, int repeat,
                const std::string& body) {
        std::string style = kv.count("style") ? kv["style"] : "block";
        double octave = kv.count("octave") ? toNumber(kv["octave"]) : 4;
        double per = kv.count("per") ? toNumber(kv["per"]) : 4;
        double vel = kv.count("velocity") ? toNumber(kv["velocity"]) : 0.7;
        if (per <= 0) throw std::invalid_argument("per must be positive");
        std::vector<Chord> list;
        for (const auto& w : words(body))
            if (w != "|") list.push_back(parseChord(w));
        double t = at;
        for (int k = 0; k < repeat; ++k) {
            for (const auto& c : list) {
                // This uses the same numbering as parseNoteName: octave 4 with root 0 (C) gives
                // 60.
                double base = 12 * (octave + 1) + c.root;
                std::vector<double> tones;
                for (int i : c.intervals) tones.push_back(base + i);
                if (style == "block") {
                    for (double p : tones) add(instrument, t, per, p, vel);
                } else if (style == "stab") {
                    // Stabs fall between the beats: with per = 4 they start at 0.5, 1.5, 2.5 and
                    // 3.5.
                    for (double b = 0.5; b < per; b += 1.0)
                        for (double p : tones) add(instrument, t + b, 0.3, p, vel);
                } else if (style == "arp" || style == "arp16") {
                    double step = style == "arp" ? 0.5 : 0.25;
                    std::vector<double> cycle = tones;
                    cycle.push_back(base + 12);
                    // The way down leaves out the octave and the root, so neither sounds twice in
                    // a row when the cycle restarts. A major triad runs 0, 4, 7, 12, 7, 4 and then
                    // 0 again.
                    for (size_t i = tones.size() - 1; i > 0; --i) cycle.push_back(tones[i]);
                    size_t i = 0;
                    // The small margin avoids an extra note when per lies a rounding error above a
                    // whole number of steps. Notes last one and a half steps, so neighbours
                    // overlap, and odd steps are softer.
                    for (double b = 0; b < per - 1e-9; b += step, ++i)
                        add(instrument, t + b, step * 1.5, cycle[i % cycle.size()],
                            vel * (i % 2 ? 0.8 : 1.0));
                } else if (style == "bass") {
                    // Root on the beat, fifth and octave bouncing between.
                    const double fifth = base + 7, top = base + 12;
                    const std::pair<double, double> pattern[] = {
                        {0, base}, {1.5, base}, {2, fifth}, {3, top}, {3.5, fifth}};
                    for (auto [b, p] : pattern)
                        if (b < per)
                            add(instrument, t + b, b == 0 ? 1.2 : 0.45, p, vel * (b == 0 ? 1.0 : 0.8));
                } else if (style == "pulse") {
                    for (double b = 0; b < per - 1e-9; b += 0.5) add(instrument, t + b, 0.4, base, vel);
                } else {
                    throw std::invalid_argument("unknown chord style \"" + style + "\"");
                }
                t += per;
            }
        }
    }

    Score& _score;
    std::map<std::string, std::vector<std::string>> _phrases;
    // -1 means that no length was given in that unit.
    double _lengthBeats = -1, _lengthSeconds = -1;
    long _tokensWalked = 0;
};

}  // namespace

// Returns a semitone number with C4 as 60, so "F#4" is 60 + 6 = 66. Accidentals may be stacked and
// are not wrapped: "Cb4" is 59, just below C4.
int parseNoteName(const std::string& text) {
    static const int BASE[7] = {9, 11, 0, 2, 4, 5, 7};
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G')
        throw std::invalid_argument("bad note \"" + text + "\"");
    int n = BASE[text[0] - 'A'];
    size_t i = 1;
    while (i < text.size() && (text[i] == '#' || text[i] == 'b')) n += text[i++] == '#' ? 1 : -1;
    std::string oct = text.substr(i);
    // The octave is one digit or starts with a minus sign, so "C10" is refused here before the
    // range check.
    if (oct.empty() || (oct.size() > 1 && oct[0] != '-') ||
        (oct[0] != '-' && !std::isdigit(static_cast<unsigned char>(oct[0]))))
        throw std::invalid_argument("bad note \"" + text + "\"");
    int octave = std::stoi(oct);
    if (octave < -1 || octave > 9) throw std::invalid_argument("bad note \"" + text + "\"");
    return 12 * (octave + 1) + n;
}

Score Score::parse(const std::string& text, const std::string& name) {
    Score score;
    score.name = name;
    Parser parser(score);
    std::istringstream in(text);
    std::string raw, pending;
    int lineNo = 0, pendingLine = 0;
    // Runs the statement collected so far and leaves the text in place; the caller replaces it
    // afterwards. Errors carry the line where the statement began, even if the fault is in a
    // continuation.
    auto flush = [&] {
        if (trim(pending).empty()) return;
        try {
            parser.statement(trim(pending));
        } catch (const std::exception& e) {
            throw std::runtime_error(name + ":" + std::to_string(pendingLine) + ": " + e.what());
        }
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        auto hash = raw.find('#');
        // '#' in a note name (F#4) is a sharp, not a comment: a comment starts a word.
        while (hash != std::string::npos && hash > 0 && raw[hash - 1] != ' ' && raw[hash - 1] != '\t')
            hash = raw.find('#', hash + 1);
        if (hash != std::string::npos) raw = raw.substr(0, hash);
        // Blank and comment lines are skipped without ending the statement, so an indented line
        // after them still continues it.
        if (trim(raw).empty()) continue;
        if (raw[0] == ' ' || raw[0] == '\t') {
            if (pending.empty())
                throw std::runtime_error(name + ":" + std::to_string(lineNo) +
                                         ": continuation without a statement");
            // The added space keeps the last word of one line apart from the first of the next.
            pending += " " + trim(raw);
            continue;
        }
        flush();
        pending = raw;
        pendingLine = lineNo;
    }
    // A statement normally runs when the next one begins, so the last one needs this call.
    flush();
    try {
        // Errors at this point concern the whole score, so they carry its name without a line
        // number.
        parser.finish();
    } catch (const std::exception& e) {
        throw std::runtime_error(name + ": " + e.what());
    }
    return score;
}

// The path doubles as the score's name and so appears in front of parse errors.
Score Score::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

}  // namespace synth
