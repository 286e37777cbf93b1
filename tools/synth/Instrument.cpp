/*
 * Turns one note into a mono buffer of float samples, using the voice that an instrument
 * definition names. The constructor looks the voice up in a table, rejects unknown parameters and
 * bad values, and keeps a pointer to the voice function. render() then calls that function and
 * applies gain, velocity and a short fade-in. The voice functions read their settings through
 * num() and text(), size a buffer with samplesFor(), fill it from oscillators, noise and filters,
 * and finish with fadeTail(). Randomness comes from the caller's Rng, so the order of draws shapes
 * the sound.
 */
#include "Instrument.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

#include "Biquad.h"
#include "Constants.h"
#include "Rng.h"

namespace synth {

namespace {

// Caps the buffer at 15 * 44100 = 661500 samples, however long the note or its release is.
constexpr double MAX_NOTE_SECONDS = 15.0;
constexpr double SR = SAMPLE_RATE;

// The lower clamp means a buffer is never empty: 0.001 s gives ceil(44.1) = 45 samples. A longer
// request than the cap is cut, and fadeTail() then brings the cut end down to zero.
size_t samplesFor(double seconds) {
    return static_cast<size_t>(std::ceil(std::clamp(seconds, 0.001, MAX_NOTE_SECONDS) * SR));
}

// Band-limited step correction for the saw and pulse waves.
double polyBlep(double t, double dt) {
    // Just after the wrap the correction climbs from -1 at t = 0 to 0 at t = dt, so it touches one
    // sample step only.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the wrap it climbs from 0 to 1. Together the two halves replace a jump with a
    // curve two samples wide.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One running waveform. The phase is counted in cycles from 0 up to 1, and the state must persist
// between calls, so each simultaneous pitch needs its own instance.
struct Oscillator {
    double phase = 0;
    double triState = 0;

    double next(const std::string& wave, double freq, double pw, Rng& rng) {
        // The cap keeps the pitch below half the sample rate, keeps the two correction zones of
        // polyBlep() from overlapping, and lets a single subtraction wrap the phase.
        double dt = std::min(freq / SR, 0.49);
        double out;
        if (wave == "sine") {
            out = std::sin(2 * PI * phase);
        } else if (wave == "saw") {
            // The ramp falls by 2 at the wrap, so the correction is subtracted: at phase 0 the
            // result is -1 - (-1) = 0, midway through the drop.
            out = 2 * phase - 1 - polyBlep(phase, dt);
        } else if (wave == "square" || wave == "pulse" || wave == "triangle") {
            // The pulse width counts only for "pulse"; square and triangle use an even half cycle.
            double w = wave == "pulse" ? pw : 0.5;
            out = phase < w ? 1.0 : -1.0;
            out += polyBlep(phase, dt);
            // The falling edge sits at phase w, so the phase is shifted to make w land on 0. This
            // edge goes down and is subtracted, whereas the rising edge at 0 is added.
            out -= polyBlep(std::fmod(phase + 1 - w, 1.0), dt);
            if (wave == "triangle") {  // a leaky integral of the square is a clean triangle
                // Half a cycle lasts 0.5 / dt samples, and each adds 4 * dt, so the triangle
                // travels 2 (from -1 to 1) at any pitch. The small leak lets a starting offset die
                // away instead of staying for the whole note.
                triState = dt * 4 * out + (1 - dt * 0.05) * triState;
                out = triState;
            }
        } else {
            // The constructor has checked the wave name, so "noise" is what is left here.
            out = rng.bipolar();
        }
        phase += dt;
        if (phase >= 1) phase -= 1;
        return out;
    }
};

// Envelope level at time t for a note held dur seconds. Attack is a linear ramp, while d and r are
// exponential time constants rather than lengths: after 6 * r the level is about 0.25% of its
// value at release, which is why callers reserve release * 6.
double adsr(double t, double dur, double a, double d, double s, double r) {
    // These minimums keep the divisions below finite when a parameter is zero.
    a = std::max(a, 0.0005);
    d = std::max(d, 0.001);
    r = std::max(r, 0.001);
    auto held = [&](double u) {
        if (u < a) return u / a;
        return s + (1 - s) * std::exp(-(u - a) / d);
    };
    if (t < dur) return held(t);
    // Release starts from the level actually reached, so a short note does not jump. With dur 0.1
    // and attack 0.2 it starts from 0.5, not from the peak.
    return held(dur) * std::exp(-(t - dur) / r);
}

// Ends every note at exactly zero, so notes never leave a step behind.
void fadeTail(std::vector<float>& v) {
    // The loop counts back from the end: the last sample is multiplied by 0, the one before by
    // 1/96, and so on over about 2 ms. The minimum covers buffers shorter than 96 samples.
    size_t n = std::min<size_t>(v.size(), 96);
    for (size_t i = 0; i < n; ++i) v[v.size() - 1 - i] *= static_cast<float>(i) / n;
}

// Centre frequencies in Hz of the four resonances that renderFormant() places in parallel.
struct Vowel {
    double f[4];
};

// Throws on an unknown name; the constructor uses this to check the vowel list before any note is
// rendered.
Vowel vowelOf(const std::string& name) {
    if (name == "a") return {{750, 1150, 2500, 3500}};
    if (name == "e") return {{500, 1750, 2500, 3500}};
    if (name == "i") return {{300, 2250, 3000, 3700}};
    if (name == "o") return {{520, 850, 2450, 3400}};
    if (name == "u") return {{320, 780, 2300, 3300}};
    if (name == "m") return {{260, 1100, 2200, 3300}};  // a closed-mouth hum
    throw std::invalid_argument("unknown vowel \"" + name + "\"");
}

// Drops empty items, so "a,,e" gives two entries and an empty string or a lone separator gives an
// empty list, which callers must handle.
std::vector<std::string> splitList(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, sep))
        if (!item.empty()) out.push_back(item);
    return out;
}

// Everything a formant voice needs; shared by the vocal and crowd voices.
struct FormantVoice {
    // Pitch in Hz. The duration below must be above zero, since renderFormant() divides by it;
    // both callers enforce a minimum.
    double f0 = 220;
    double duration = 0.5;
    std::vector<std::string> vowels{"a"};
    // Multiplies the resonance frequencies without touching the pitch; values above 1 sound like a
    // smaller, younger speaker.
    double formantScale = 1.0;
    // slide and pitchEnv are in semitones: slide is reached at the end of the note, while pitchEnv
    // starts in full and fades with time constant pitchDecay.
    double slide = 0, pitchEnv = 0, pitchDecay = 0.05;
    double vibrato = 0, vibratoRate = 5.5, vibratoDelay = 0.1;
    double breath = 0.04, aspiration = 0;  // seconds of "h" at the onset
    double attack = 0.02, decay = 0.2, sustain = 0.8, release = 0.08;
    double jitter = 0.004;
    double bright = 0.5;
    double rise = 0;  // semitones up over the first third, then back (a cheer's contour)
};

// A bright saw stands in for the vocal cords. It is softened by a one-pole low-pass, mixed with
// breath noise, and fed to four parallel band-passes whose centres glide from vowel to vowel.
std::vector<float> renderFormant(const FormantVoice& v, Rng& rng) {
    std::vector<Vowel> shapes;
    for (const auto& name : v.vowels) shapes.push_back(vowelOf(name));
    // A vowel list such as "," splits to nothing, and the size - 1 arithmetic below needs at least
    // one entry.
    if (shapes.empty()) shapes.push_back(vowelOf("a"));
    const double BW[4] = {90, 110, 150, 200};
    const double GAIN[4] = {1.0, 0.55, 0.28, 0.12};
    size_t n = samplesFor(v.duration + v.release * 6);
    std::vector<float> out(n);
    Oscillator src;
    Biquad formants[4];
    double lp = 0, wander = 0;
    // Feedback coefficient of the one-pole low-pass. bright 0.5 puts its corner at 3000 Hz, giving
    // about 0.65; a higher bright gives a smaller coefficient and lets more overtones through.
    double tilt = std::exp(-2 * PI * (1500 + 3000 * v.bright) / SR);
    for (size_t i = 0; i < n; ++i) {
        double t = i / SR;
        // Stays at 1 during the release tail, so the last vowel and the end of the slide are held
        // while the sound dies away.
        double prog = std::clamp(t / v.duration, 0.0, 1.0);
        // Recomputing filters is costly, so it happens every 32 samples, about 0.7 ms. Sample 0 is
        // included, so the filters are set before first use.
        if (i % 32 == 0) {
            // Vowels are spaced evenly over the note. With three vowels and prog 0.75, pos is 1.5:
            // halfway from the second to the third.
            double pos = prog * (shapes.size() - 1);
            size_t k = std::min(static_cast<size_t>(pos), shapes.size() - 1);
            // At the end k is already the last vowel, and the minimum keeps k2 from running past
            // it.
            size_t k2 = std::min(k + 1, shapes.size() - 1);
            double frac = pos - k;
            // Smoothstep between vowels so that the mouth moves like a mouth.
            frac = frac * frac * (3 - 2 * frac);
            for (int f = 0; f < 4; ++f) {
                double freq = (shapes[k].f[f] * (1 - frac) + shapes[k2].f[f] * frac) * v.formantScale;
                // Q is centre frequency over bandwidth, for instance 750 / 90 = 8.3. Scaling both
                // by formantScale leaves Q unchanged, so a child voice rings as sharply as an
                // adult one.
                formants[f].set(Biquad::Type::BandPass, freq, freq / (BW[f] * v.formantScale));
            }
        }
        // Heavily smoothed noise drifts slowly around zero, and jitter turns it into small pitch
        // errors that keep the voice from sounding mechanical.
        wander = wander * 0.999 + rng.bipolar() * 0.001;
        // Vibrato begins after vibratoDelay and grows to full depth over 0.15 s.
        double vib = v.vibrato * std::sin(2 * PI * v.vibratoRate * t) *
                     std::clamp((t - v.vibratoDelay) / 0.15, 0.0, 1.0);
        // The rise peaks a third of the way in, then falls in a straight line to about 0.6 of the
        // peak. A rise of 5 reaches 5 semitones and ends near 3.
        double contour = v.rise * (prog < 0.33 ? std::sin(prog / 0.33 * PI / 2) : 1.0 - (prog - 0.33) * 0.6);
        // The contributions are added in semitones and become a frequency ratio once, below, where
        // +12 doubles the pitch.
        double semis = v.slide * prog + v.pitchEnv * std::exp(-t / std::max(v.pitchDecay, 0.001)) + vib +
                       contour + wander * v.jitter * 400;
        double f = v.f0 * std::pow(2.0, semis / 12);
        double pulse = src.next("saw", f, 0.5, rng);
        lp = pulse * (1 - tilt) + lp * tilt;
        double voiced = lp;
        double noise = rng.bipolar();
        double h = v.aspiration > 0 ? std::clamp(1.0 - t / v.aspiration, 0.0, 1.0) : 0.0;
        // h fades from 1 to 0 over the aspiration time, trading noise for voice. Halfway through,
        // with breath 0.04, the mix is 0.5 voice and 0.04 + 0.45 = 0.49 noise.
        double excitation = voiced * (1 - h) + noise * (v.breath + h * 0.9);
        double s = 0;
        for (int k = 0; k < 4; ++k) s += formants[k].process(excitation) * GAIN[k];
        out[i] = static_cast<float>(s * 2.5 * adsr(t, v.duration, v.attack, v.decay, v.sustain, v.release));
    }
    fadeTail(out);
    return out;
}

// Keys accepted by any voice. The constructor reads them itself, so the voice functions never see
// to them.
const std::set<std::string> COMMON = {"gain", "pan", "reverb", "echo"};

}  // namespace

// Maps a voice name to its function and the parameter keys it accepts. The constructor rejects
// keys not listed, so a new num() or text() key in a voice function must be added here too. The
// table is built on the first call and shared by all instruments.
const std::map<std::string, Instrument::Voice>& Instrument::voices() {
    static const std::map<std::string, Voice> table = {
        {"tone",
         {&Instrument::tone,
          {"wave",     "pw",         "unison", "spread",  "octave",    "detune",   "attack",  "decay",
           "sustain",  "release",    "filter", "cutoff",  "resonance", "fenv",     "fdecay",  "keytrack",
           "pitchenv", "pitchdecay", "slide",  "vibrato", "vibrate",   "vibdelay", "fmratio", "fmindex",
           "fmdecay",  "drive",      "noise",  "sub",     "hp",        "tremolo",  "tremrate"}}},
        {"noise",
         {&Instrument::noise,
          {"color", "filter", "from", "to", "sweep", "q", "attack", "decay", "sustain", "release", "hp",
           "drive"}}},
        {"kick", {&Instrument::kick, {"start", "end", "pdecay", "decay", "click", "drive"}}},
        {"snare", {&Instrument::snare, {"tone", "decay", "snappy"}}},
        {"hat", {&Instrument::hat, {"decay"}}},
        {"clap", {&Instrument::clap, {"decay", "freq"}}},
        {"tom", {&Instrument::tom, {"decay", "bend", "stick"}}},
        {"shaker", {&Instrument::shaker, {"decay", "freq"}}},
        {"organ",
         {&Instrument::organ, {"harmonics", "leslie", "click", "attack", "release", "drive", "percussion"}}},
        {"vocal",
         {&Instrument::vocal,
          {"vowels", "child", "slide", "pitchenv", "pitchdecay", "vibrato", "vibrate", "vibdelay", "breath",
           "h", "attack", "decay", "sustain", "release", "bright"}}},
        {"crowd", {&Instrument::crowd, {"voices", "claps", "murmur", "whistle"}}},
        {"thunder", {&Instrument::thunder, {"crack", "rumble", "distance"}}},
    };
    return table;
}

// Validates the whole definition and throws std::invalid_argument naming the instrument, so a
// failure points to its source.
Instrument::Instrument(const InstrumentDef& def) : _name(def.name), _voice(def.voice), _params(def.params) {
    auto it = voices().find(_voice);
    if (it == voices().end())
        throw std::invalid_argument("instrument " + _name + ": unknown voice \"" + _voice + "\"");
    for (const auto& [key, value] : _params)
        if (!COMMON.count(key) && !it->second.keys.count(key))
            throw std::invalid_argument("instrument " + _name + ": voice " + _voice + " has no parameter \"" +
                                        key + "\"");
    // Check every numeric parameter now, so a typo fails before any rendering.
    for (const auto& [key, value] : _params) {
        // These five hold text, not numbers. Any new text parameter must join this list, or the
        // number check below will reject it.
        if (key == "wave" || key == "filter" || key == "color" || key == "vowels" || key == "harmonics")
            continue;
        // The value is discarded; the call is made for the exception it throws on bad text.
        num(key, 0);
    }
    // Runs for every voice; one without a wave parameter gets the fallback and passes.
    std::string wave = text("wave", "sine");
    if (wave != "sine" && wave != "saw" && wave != "square" && wave != "pulse" && wave != "triangle" &&
        wave != "noise")
        throw std::invalid_argument("instrument " + _name + ": unknown wave \"" + wave + "\"");
    // Called only for its exception on an unknown vowel.
    for (const auto& vw : splitList(text("vowels", "a"), ',')) vowelOf(vw);
    // Stored as a linear factor: 0 dB gives 1, and -6 dB gives about 0.5.
    _gain = dbToGain(num("gain", 0));
    _pan = std::clamp(num("pan", 0), -1.0, 1.0);
    _reverb = std::clamp(num("reverb", 0), 0.0, 1.0);
    _echo = std::clamp(num("echo", 0), 0.0, 1.0);
    // Keeping the member pointer spares render() a table lookup for each note.
    _render = it->second.render;
}

// Returns the fallback for an absent key, but throws for a key that is present and malformed, so a
// typo is not silently replaced by the default.
double Instrument::num(const std::string& key, double fallback) const {
    auto it = _params.find(key);
    if (it == _params.end()) return fallback;
    try {
        size_t used = 0;
        double v = std::stod(it->second, &used);
        // stod stops at the first character it cannot use, so "12abc" parses as 12 with used = 2
        // of 5 and is rejected here. It also accepts "nan" and "inf", which the finite check
        // catches.
        if (used != it->second.size() || !std::isfinite(v)) throw std::invalid_argument("");
        return v;
    } catch (const std::exception&) {
        // Catches both the throw above and stod's own errors for unreadable or out-of-range text,
        // and replaces them with one message that names the key.
        throw std::invalid_argument("instrument " + _name + ": " + key + " is not a number: \"" + it->second +
                                    "\"");
    }
}

std::string Instrument::text(const std::string& key, const std::string& fallback) const {
    auto it = _params.find(key);
    return it == _params.end() ? fallback : it->second;
}

// Gain and velocity are applied after the voice function, so they change loudness without changing
// how hard its tanh stages distort.
std::vector<float> Instrument::render(const NoteEvent& note, Rng& rng) const {
    std::vector<float> v = (this->*_render)(note, rng);
    float g = static_cast<float>(_gain * note.velocity);
    for (float& s : v) s *= g;
    // A very short fade-in: percussive onsets stay sharp but never start with a full step.
    for (size_t i = 0; i < std::min<size_t>(v.size(), 22); ++i) v[i] *= static_cast<float>(i) / 22.f;
    return v;
}

// The general melodic voice. Each sample passes through oscillators or FM, sub-oscillator, noise
// mix, drive, main filter, high-pass, tremolo and envelope, in that order; because drive precedes
// the filter, the filter also tames the overtones that drive adds.
std::vector<float> Instrument::tone(const NoteEvent& n, Rng& rng) const {
    const std::string wave = text("wave", "sine"), filter = text("filter", "lp");
    const double pw = num("pw", 0.5), attack = num("attack", 0.005), decay = num("decay", 0.3),
                 sustain = num("sustain", 0.7), release = num("release", 0.15);
    // Clamped as a double first, because converting an out-of-range double to int is undefined.
    const int unison = std::clamp(static_cast<int>(std::clamp(num("unison", 1), 1.0, 8.0)), 1, 8);
    const double spread = num("spread", 12), cutoff = num("cutoff", 18000),
                 resonance = num("resonance", 0.707), fenv = num("fenv", 0), fdecay = num("fdecay", 0.2),
                 keytrack = num("keytrack", 0), pitchenv = num("pitchenv", 0),
                 pitchdecay = num("pitchdecay", 0.03), slide = num("slide", 0), vibrato = num("vibrato", 0),
                 vibrate = num("vibrate", 5.5), vibdelay = num("vibdelay", 0.15), fmratio = num("fmratio", 0),
                 fmindex = num("fmindex", 0), fmdecay = num("fmdecay", 0.4), drive = num("drive", 0),
                 noiseMix = std::clamp(num("noise", 0), 0.0, 1.0), sub = num("sub", 0), hp = num("hp", 0),
                 tremolo = num("tremolo", 0), tremrate = num("tremrate", 5);
    // Octaves count 12 semitones and detune is in cents: pitch 60 with octave -1 and detune 10
    // becomes note 48.1.
    const double f0 = noteFrequency(n.pitch + 12 * num("octave", 0) + num("detune", 0) / 100);
    // Leaves room for the release, and for more decay when sustain is 0. Duration 0.5, release
    // 0.15 and decay 0.3 give 0.5 + 0.9 + 1.2 = 2.6 s.
    size_t len = samplesFor(n.duration + release * 6 + (sustain == 0 ? decay * 4 : 0));
    std::vector<float> out(len);
    std::vector<Oscillator> osc(static_cast<size_t>(unison));
    // Random phases keep stacked oscillators from starting in step and summing to a spike. A lone
    // oscillator starts at 0 for a repeatable onset, yet still uses up one draw, which later noise
    // in the sequence depends on.
    for (auto& o : osc) o.phase = rng.uniform();
    if (unison == 1) osc[0].phase = 0;
    Oscillator subOsc, mod;
    Biquad f1, f2, high;
    // Names other than "hp" and "bp" select the low-pass.
    Biquad::Type type = filter == "hp"   ? Biquad::Type::HighPass
                        : filter == "bp" ? Biquad::Type::BandPass
                                         : Biquad::Type::LowPass;
    if (hp > 0) high.set(Biquad::Type::HighPass, hp, 0.707);
    double driveK = 1 + drive * 4;
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        // A zero-length note counts as finished, which avoids dividing by zero.
        double prog = n.duration > 0 ? std::min(t / n.duration, 1.0) : 1.0;
        double vib = vibrato * std::sin(2 * PI * vibrate * t) * std::clamp((t - vibdelay) / 0.2, 0.0, 1.0);
        double semis = pitchenv * std::exp(-t / std::max(pitchdecay, 0.001)) + slide * prog + vib;
        double f = f0 * std::pow(2.0, semis / 12);
        double s = 0;
        // A positive fmindex selects two-operator FM, and the wave, unison and spread settings
        // then have no effect. osc[0] serves only as a phase counter here.
        if (fmindex > 0) {
            double m = mod.next("sine", f * fmratio, 0.5, rng);
            // The modulation depth decays to a quarter of its start, not to zero, so some
            // brightness stays: fmindex 4 begins at 4 and settles at 1.
            double index = fmindex * (0.25 + 0.75 * std::exp(-t / std::max(fmdecay, 0.001)));
            s = std::sin(2 * PI * osc[0].phase + index * m);
            osc[0].phase += f / SR;
            if (osc[0].phase >= 1) osc[0].phase -= 1;
        } else {
            for (int u = 0; u < unison; ++u) {
                // Spreads the oscillators evenly from -spread to +spread cents: three with spread
                // 12 sit at -12, 0 and 12. The single case is separate because unison - 1 would be
                // zero.
                double cents = unison == 1 ? 0 : spread * (2.0 * u / (unison - 1) - 1);
                s += osc[static_cast<size_t>(u)].next(wave, f * std::pow(2.0, cents / 1200), pw, rng);
            }
            // Detuned oscillators add roughly in power, so the square root keeps loudness steady
            // as unison grows; four are divided by 2.
            s /= std::sqrt(static_cast<double>(unison));
        }
        if (sub > 0) s += sub * subOsc.next("sine", f / 2, 0.5, rng);
        if (noiseMix > 0) s = s * (1 - noiseMix) + noiseMix * rng.bipolar();
        // Dividing by tanh(driveK) maps an input of 1 back to 1, so more drive adds distortion
        // rather than peak level.
        if (drive > 0) s = std::tanh(s * driveK) / std::tanh(driveK);
        // The same test guards the filtering below, and the two must stay equal, or the filter
        // would run without being set. Its terms are fixed for the note, so the filter never
        // switches in midway.
        if (i % 16 == 0 && (cutoff < 18000 || fenv > 0 || filter != "lp")) {
            // keytrack 1 makes the cutoff follow the pitch relative to middle C: an octave above,
            // 1000 Hz becomes 2000 Hz. fenv then adds a decaying offset in Hz.
            double c =
                cutoff * std::pow(f0 / 261.63, keytrack) + fenv * std::exp(-t / std::max(fdecay, 0.001));
            // Two stages in series give a steeper slope. Only the first takes the resonance
            // setting, so the peak is not applied twice.
            f1.set(type, c, resonance);
            f2.set(type, c, 0.707);
        }
        if (cutoff < 18000 || fenv > 0 || filter != "lp") s = f2.process(f1.process(s));
        if (hp > 0) s = high.process(s);
        // Swings between 1 - tremolo and 1, so tremolo only lowers the level: 0.4 moves it between
        // 0.6 and 1.
        double trem = tremolo > 0 ? 1 - tremolo * (0.5 + 0.5 * std::sin(2 * PI * tremrate * t)) : 1;
        out[i] = static_cast<float>(s * trem * adsr(t, n.duration, attack, decay, sustain, release) * 0.5);
    }
    fadeTail(out);
    return out;
}

// Unpitched effects: colours white noise, sweeps a filter over it and shapes it with the envelope.
// The note supplies only its duration; its pitch is not used.
std::vector<float> Instrument::noise(const NoteEvent& n, Rng& rng) const {
    const std::string color = text("color", "white"), filter = text("filter", "lp");
    // Without "to" the filter stays at "from", and without "sweep" the movement spans the note's
    // length.
    const double from = num("from", 8000), to = num("to", num("from", 8000)),
                 sweep = num("sweep", n.duration), q = num("q", 0.707), attack = num("attack", 0.002),
                 decay = num("decay", 0.2), sustain = num("sustain", 0), release = num("release", 0.1),
                 hp = num("hp", 0), drive = num("drive", 0);
    size_t len = samplesFor(n.duration + release * 6 + (sustain == 0 ? decay * 5 : 0));
    std::vector<float> out(len);
    Biquad f1, f2, high;
    Biquad::Type type = filter == "hp"   ? Biquad::Type::HighPass
                        : filter == "bp" ? Biquad::Type::BandPass
                                         : Biquad::Type::LowPass;
    if (hp > 0) high.set(Biquad::Type::HighPass, hp, 0.707);
    double b0 = 0, b1 = 0, b2 = 0, brown = 0;
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        double w = rng.bipolar(), s = w;
        if (color == "pink") {  // Paul Kellet's economy filter
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            s = (b0 + b1 + b2 + w * 0.1848) * 0.25;
        } else if (color == "brown") {
            // A leaky running sum favours low frequencies. Dividing by 1.02 stops it from drifting
            // away, and the factor below makes up for the lost level.
            brown = (brown + 0.02 * w) / 1.02;
            s = brown * 3.5;
        }
        if (i % 16 == 0) {
            double k = std::clamp(t / std::max(sweep, 0.001), 0.0, 1.0);
            // Moves by equal ratios rather than equal steps, as pitch is heard: from 8000 to 500
            // the halfway point is 2000 Hz.
            double c = from * std::pow(to / from, k);
            f1.set(type, c, q);
            f2.set(type, c, 0.707);
        }
        // The band-pass uses one stage with a doubled level, while the other types run both
        // stages.
        s = filter == "bp" ? f1.process(s) * 2 : f2.process(f1.process(s));
        if (hp > 0) s = high.process(s);
        if (drive > 0) s = std::tanh(s * (1 + drive * 4));
        out[i] = static_cast<float>(s * adsr(t, n.duration, attack, decay, sustain, release) * 0.6);
    }
    fadeTail(out);
    return out;
}

// Ignores the note's pitch and duration; its own decay sets the length. The same holds for snare,
// hat, clap and shaker.
std::vector<float> Instrument::kick(const NoteEvent&, Rng& rng) const {
    const double start = num("start", 160), end = num("end", 48), pdecay = num("pdecay", 0.045),
                 decay = num("decay", 0.32), click = num("click", 0.4), drive = num("drive", 0.3);
    size_t len = samplesFor(decay * 6);
    std::vector<float> out(len);
    double phase = 0;
    Biquad clickFilter;
    clickFilter.set(Biquad::Type::BandPass, 3000, 0.8);
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        // The pitch drops from start to end with time constant pdecay: by default it is 160 Hz at
        // first and about 89 Hz after 45 ms.
        double f = end + (start - end) * std::exp(-t / pdecay);
        // Summing the phase step by step keeps the wave continuous while f changes, which sin(2 *
        // PI * f * t) would not.
        phase += f / SR;
        double body = std::sin(2 * PI * phase) * std::exp(-t / decay);
        // The attack click is filtered noise that fades with a 4 ms time constant.
        double c = clickFilter.process(rng.bipolar()) * std::exp(-t / 0.004) * click * 2;
        double s = body + c;
        out[i] = static_cast<float>(std::tanh(s * (1 + drive * 3)) / std::tanh(1 + drive * 3) * 0.9);
    }
    fadeTail(out);
    return out;
}

// Two sine tones form the drum body and filtered noise the wires. The body has a fixed 60 ms
// decay, so the decay parameter lengthens the wires and the buffer only.
std::vector<float> Instrument::snare(const NoteEvent&, Rng& rng) const {
    const double toneHz = num("tone", 190), decay = num("decay", 0.16), snappy = num("snappy", 0.7);
    size_t len = samplesFor(decay * 6);
    std::vector<float> out(len);
    Biquad hp, bp;
    hp.set(Biquad::Type::HighPass, 1200, 0.707);
    bp.set(Biquad::Type::Peak, 5000, 1.0, 6);
    double p1 = 0, p2 = 0;
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        // The lower tone starts 50% sharp and settles with a 10 ms time constant, from 285 to 190
        // Hz by default. The upper one stays at 1.75 times the base.
        p1 += toneHz * (1 + 0.5 * std::exp(-t / 0.01)) / SR;
        p2 += toneHz * 1.75 / SR;
        double body = (std::sin(2 * PI * p1) + 0.5 * std::sin(2 * PI * p2)) * std::exp(-t / 0.06) * 0.6;
        double wires = bp.process(hp.process(rng.bipolar())) * std::exp(-t / decay) * snappy;
        out[i] = static_cast<float>(std::tanh((body + wires) * 1.3) * 0.8);
    }
    fadeTail(out);
    return out;
}

std::vector<float> Instrument::hat(const NoteEvent&, Rng& rng) const {
    const double decay = num("decay", 0.045);
    // Frequencies with no simple ratio between them, scaled by 1.7 below. Their square-wave
    // overtones fill the band that the two filters keep, giving a metallic wash without a clear
    // pitch.
    const double RATIOS[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    size_t len = samplesFor(decay * 7);
    std::vector<float> out(len);
    std::vector<Oscillator> osc(6);
    Biquad bp, hp;
    bp.set(Biquad::Type::BandPass, 10000, 0.9);
    hp.set(Biquad::Type::HighPass, 7000, 0.707);
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        double metal = 0;
        for (int k = 0; k < 6; ++k)
            metal += osc[static_cast<size_t>(k)].next("square", RATIOS[k] * 1.7, 0.5, rng);
        double s = hp.process(bp.process(metal / 6 * 0.7 + rng.bipolar() * 0.5));
        out[i] = static_cast<float>(s * std::exp(-t / decay) * 1.6);
    }
    fadeTail(out);
    return out;
}

// Imitates several hands: three short noise bursts, then a longer tail.
std::vector<float> Instrument::clap(const NoteEvent&, Rng& rng) const {
    const double decay = num("decay", 0.12), freq = num("freq", 1150);
    size_t len = samplesFor(0.03 + decay * 6);
    std::vector<float> out(len);
    Biquad bp;
    bp.set(Biquad::Type::BandPass, freq, 1.3);
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        double env = 0;
        // Bursts start at 0, 11 and 21 ms and overlap a little. At 12 ms the first has fallen to
        // about 0.07 and the second stands at 0.80, so the envelope is about 0.87.
        for (double b : {0.0, 0.011, 0.021})
            if (t >= b) env += std::exp(-(t - b) / 0.0045);
        // The tail starts at 30 ms, which is the extra 0.03 in the buffer length.
        if (t >= 0.03) env += 0.8 * std::exp(-(t - 0.03) / decay);
        out[i] = static_cast<float>(bp.process(rng.bipolar()) * env * 2.2);
    }
    fadeTail(out);
    return out;
}

// Takes its pitch from the note, but its length from decay.
std::vector<float> Instrument::tom(const NoteEvent& n, Rng& rng) const {
    const double decay = num("decay", 0.45), bend = num("bend", 0.5), stick = num("stick", 0.5);
    const double f0 = noteFrequency(n.pitch);
    size_t len = samplesFor(decay * 6);
    std::vector<float> out(len);
    double p1 = 0, p2 = 0, p3 = 0;
    Biquad stickFilter, skin;
    stickFilter.set(Biquad::Type::BandPass, 3500, 1.2);
    skin.set(Biquad::Type::LowPass, 900, 0.707);
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        // The struck skin starts sharp and relaxes: bend 0.5 begins at 1.5 times the note's pitch.
        double f = f0 * (1 + bend * std::exp(-t / 0.035));
        p1 += f / SR;
        // 1.593 and 2.136 are overtone ratios of an ideal round drumhead. They are not whole
        // numbers, which makes the sound a drum rather than a string.
        p2 += f * 1.593 / SR;
        p3 += f * 2.136 / SR;
        // Higher modes die sooner, at 0.4 and 0.25 of the decay, so the tone becomes purer as it
        // fades.
        double modes = std::sin(2 * PI * p1) * std::exp(-t / decay) +
                       0.35 * std::sin(2 * PI * p2) * std::exp(-t / (decay * 0.4)) +
                       0.18 * std::sin(2 * PI * p3) * std::exp(-t / (decay * 0.25));
        double hit = stickFilter.process(rng.bipolar()) * std::exp(-t / 0.006) * stick * 1.5 +
                     skin.process(rng.bipolar()) * std::exp(-t / 0.05) * 0.35;
        out[i] = static_cast<float>(std::tanh((modes + hit) * 1.2) * 0.85);
    }
    fadeTail(out);
    return out;
}

std::vector<float> Instrument::shaker(const NoteEvent&, Rng& rng) const {
    const double decay = num("decay", 0.05), freq = num("freq", 7000);
    size_t len = samplesFor(0.02 + decay * 6);
    std::vector<float> out(len);
    Biquad bp;
    bp.set(Biquad::Type::BandPass, freq, 0.9);
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        // A 12 ms ramp before the decay gives a soft swish instead of a hard hit. Both branches
        // meet at 1.
        double env = t < 0.012 ? t / 0.012 : std::exp(-(t - 0.012) / decay);
        out[i] = static_cast<float>(bp.process(rng.bipolar()) * env * 1.8);
    }
    fadeTail(out);
    return out;
}

// Additive voice: sums sine partials listed as "ratio:level" pairs, then adds rotor movement, a
// key click and drive.
std::vector<float> Instrument::organ(const NoteEvent& n, Rng& rng) const {
    std::vector<std::pair<double, double>> partials;
    for (const auto& item : splitList(text("harmonics", "1:1,2:0.75,3:0.5,4:0.45,6:0.25,8:0.2"), ',')) {
        auto parts = splitList(item, ':');
        // Exactly one ratio and one level are required, so "3" and "1:2:3" both throw.
        if (parts.size() != 2)
            throw std::invalid_argument("instrument " + _name + ": bad harmonic \"" + item + "\"");
        partials.push_back({std::stod(parts[0]), std::stod(parts[1])});
    }
    const double leslie = num("leslie", 0.6), click = num("click", 0.3), attack = num("attack", 0.006),
                 release = num("release", 0.07), drive = num("drive", 0.35),
                 percussion = num("percussion", 0.4);
    const double f0 = noteFrequency(n.pitch);
    size_t len = samplesFor(n.duration + release * 6);
    std::vector<float> out(len);
    std::vector<double> phases(partials.size());
    for (auto& p : phases) p = rng.uniform();
    double total = 0;
    // The sum of levels scales the partials below; the default list adds up to 3.15. Percussion is
    // not counted, so it stands out above that level.
    for (const auto& [h, a] : partials) total += a;
    Biquad clickFilter;
    clickFilter.set(Biquad::Type::BandPass, 2500, 0.7);
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        // One 6.7 Hz rotor moves both pitch and loudness, so the two stay in step as with a
        // turning speaker.
        double rotor = std::sin(2 * PI * 6.7 * t);
        double f = f0 * (1 + 0.002 * leslie * rotor);
        double s = 0;
        for (size_t k = 0; k < partials.size(); ++k) {
            phases[k] += f * partials[k].first / SR;
            if (phases[k] >= 1) phases[k] -= std::floor(phases[k]);
            double amp = partials[k].second;
            // Percussion is a 0.2 s accent on the third harmonic, so a list without ratio 3 has
            // none.
            if (partials[k].first == 3) amp += percussion * std::exp(-t / 0.2);
            s += amp * std::sin(2 * PI * phases[k]);
        }
        s /= total;
        // Loudness dips by at most a quarter of leslie: at 0.6 it moves between 0.85 and 1.
        s *= 1 - 0.25 * leslie * (0.5 + 0.5 * rotor);
        s += clickFilter.process(rng.bipolar()) * std::exp(-t / 0.004) * click;
        s = std::tanh(s * (1 + drive * 3)) / std::tanh(1 + drive * 3);
        // With sustain at 1 the decay value has no effect; the organ holds full level until
        // release.
        out[i] = static_cast<float>(s * adsr(t, n.duration, attack, 0.1, 1.0, release) * 0.7);
    }
    fadeTail(out);
    return out;
}

// Maps the instrument's parameters onto a FormantVoice and leaves the synthesis to
// renderFormant().
std::vector<float> Instrument::vocal(const NoteEvent& n, Rng& rng) const {
    FormantVoice v;
    v.f0 = noteFrequency(n.pitch);
    // The minimum protects the division by duration in renderFormant().
    v.duration = std::max(n.duration, 0.02);
    v.vowels = splitList(text("vowels", "a"), ',');
    v.formantScale = num("child", 1.0);
    v.slide = num("slide", 0);
    v.pitchEnv = num("pitchenv", 0);
    v.pitchDecay = num("pitchdecay", 0.05);
    v.vibrato = num("vibrato", 0);
    v.vibratoRate = num("vibrate", 5.5);
    v.vibratoDelay = num("vibdelay", 0.1);
    v.breath = num("breath", 0.04);
    v.aspiration = num("h", 0);
    v.attack = num("attack", 0.02);
    v.decay = num("decay", 0.2);
    v.sustain = num("sustain", 0.8);
    v.release = num("release", 0.08);
    v.bright = num("bright", 0.5);
    return renderFormant(v, rng);
}

// Layers many random cheering voices, a noise murmur, claps and whistles into one buffer. The
// note's pitch is not used, and each voice is a full renderFormant() pass, so "voices" largely
// sets the cost.
std::vector<float> Instrument::crowd(const NoteEvent& n, Rng& rng) const {
    const int voices = std::clamp(static_cast<int>(std::clamp(num("voices", 28), 1.0, 80.0)), 1, 80);
    const double claps = num("claps", 1), murmur = num("murmur", 0.4), whistle = num("whistle", 0.5);
    const double D = std::max(n.duration, 0.5);
    size_t len = samplesFor(D + 1.0);
    // Sums in double and converts to float once at the end, after many small additions.
    std::vector<double> mix(len);
    const char* VOWELS[][2] = {{"e", "a"}, {"a", "o"}, {"o", "a"}, {"e", "e"}, {"a", "a"}, {"i", "a"}};
    for (int k = 0; k < voices; ++k) {
        FormantVoice v;
        // Picks a child or an adult first, so that pitch and formant scale come from matching
        // ranges.
        bool child = rng.uniform() < 0.45;
        v.f0 = child ? rng.range(300, 480) : rng.range(130, 260);
        v.formantScale = child ? rng.range(1.2, 1.4) : rng.range(0.95, 1.1);
        auto& pair = VOWELS[rng.next() % 6];
        v.vowels = {pair[0], pair[1]};
        v.duration = rng.range(0.5, 1.0) * D * 0.8;
        v.rise = rng.range(2, 7);
        v.vibrato = rng.range(0.1, 0.5);
        v.vibratoRate = rng.range(4.5, 7);
        v.attack = rng.range(0.04, 0.12);
        v.decay = 0.4, v.sustain = 0.7, v.release = rng.range(0.1, 0.3);
        v.breath = 0.12, v.aspiration = rng.uniform() < 0.4 ? 0.05 : 0;
        auto s = renderFormant(v, rng);
        size_t offset = static_cast<size_t>(rng.range(0, 0.25) * SR);
        // Dividing by the square root of the count keeps a large crowd about as loud as a small
        // one.
        double amp = rng.range(0.4, 1.0) / std::sqrt(static_cast<double>(voices)) * 1.6;
        // Late or long voices are cut at the buffer end, and fadeTail() smooths the cut.
        for (size_t i = 0; i < s.size() && offset + i < len; ++i) mix[offset + i] += s[i] * amp;
    }
    // The roar under the voices and the claps on top.
    Biquad murmurFilter, clapFilter;
    murmurFilter.set(Biquad::Type::BandPass, 900, 0.6);
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        // The murmur swells in over 0.15 s, holds until half of D, then fades with time constant
        // 0.3 * D.
        double env = std::min(t / 0.15, 1.0) * std::exp(-std::max(0.0, t - D * 0.5) / (D * 0.3));
        mix[i] += murmurFilter.process(rng.bipolar()) * murmur * env * 0.8;
    }
    // About 22 claps per second at claps 1, so D = 2 gives 44.
    int clapCount = static_cast<int>(claps * D * 22);
    for (int c = 0; c < clapCount; ++c) {
        double at = rng.range(0.05, D * 0.9);
        double amp = rng.range(0.2, 0.6) * std::exp(-at / D);
        clapFilter.set(Biquad::Type::BandPass, rng.range(900, 1800), 1.4);
        // One filter serves all claps, so its state is cleared to keep the ringing of one clap out
        // of the next.
        clapFilter.reset();
        size_t s0 = static_cast<size_t>(at * SR);
        for (size_t i = 0; i < static_cast<size_t>(0.04 * SR) && s0 + i < len; ++i)
            mix[s0 + i] += clapFilter.process(rng.bipolar()) * amp * std::exp(-(i / SR) / 0.006);
    }
    // Rounded to a whole count: whistle 0.5 gives one, 0.2 gives none.
    int whistles = static_cast<int>(std::round(whistle * 2));
    for (int w = 0; w < whistles; ++w) {
        double at = rng.range(0.1, D * 0.4), dur = rng.range(0.5, 0.9), f = rng.range(1800, 2300);
        double phase = 0;
        size_t s0 = static_cast<size_t>(at * SR);
        for (size_t i = 0; i < static_cast<size_t>(dur * SR) && s0 + i < len; ++i) {
            double t = i / SR, p = t / dur;
            // Each whistle bends up by 35% at its middle and back, with a slight 6 Hz wobble; 2000
            // Hz peaks near 2700.
            double freq = f * (1 + 0.35 * std::sin(PI * p)) * (1 + 0.01 * std::sin(2 * PI * 6 * t));
            phase += freq / SR;
            double env = std::sin(PI * p);
            // Squaring the sine envelope makes both ends flat, so a whistle enters and leaves
            // without a click.
            mix[s0 + i] += std::sin(2 * PI * phase) * env * env * 0.18;
        }
    }
    std::vector<float> out(len);
    for (size_t i = 0; i < len; ++i) out[i] = static_cast<float>(mix[i]);
    fadeTail(out);
    return out;
}

// Adds a low rumble of filtered brown noise to a sharp crack. Greater distance darkens the rumble,
// widens its random swells, and softens and slows the crack.
std::vector<float> Instrument::thunder(const NoteEvent& n, Rng& rng) const {
    const double crack = num("crack", 1), rumble = num("rumble", 1),
                 distance = std::clamp(num("distance", 0), 0.0, 1.0);
    const double D = std::max(n.duration, 0.5);
    size_t len = samplesFor(D + 1.0);
    std::vector<float> out(len);
    // A few swells of the rumble at random times: thunder rolls rather than decays.
    struct Swell {
        double at, width, amp;
    };
    std::vector<Swell> swells;
    // Four to seven random swells, plus the fixed one below.
    int count = 4 + static_cast<int>(rng.next() % 4);
    for (int k = 0; k < count; ++k)
        swells.push_back(
            {rng.range(0.05, D * 0.6), rng.range(0.15, 0.5) * (1 + distance), rng.range(0.4, 1.0)});
    // This swell guarantees a strong start whatever the draws were; distance delays it from 0.08
    // to 0.28 s.
    swells.push_back({0.08 + distance * 0.2, 0.25, 1.0});
    Biquad lp1, lp2, crackHp, crackleBp;
    lp1.set(Biquad::Type::LowPass, 220 - 80 * distance, 0.8);
    lp2.set(Biquad::Type::LowPass, 320 - 100 * distance, 0.707);
    crackHp.set(Biquad::Type::HighPass, 700, 0.707);
    crackleBp.set(Biquad::Type::BandPass, 1800, 0.9);
    double brown = 0;
    // The crack takes 3 ms to rise when near and 153 ms when far.
    double onset = 0.003 + distance * 0.15;
    for (size_t i = 0; i < len; ++i) {
        double t = i / SR;
        double w = rng.bipolar();
        brown = (brown + 0.02 * w) / 1.02;
        double swell = 0;
        for (const auto& s : swells) {
            // Each swell rises quickly and falls slowly around its peak, and both curves equal 1
            // at x = 0. One width before the peak it is near 0, one width after still about 0.3.
            double x = (t - s.at) / s.width;
            swell += s.amp * (x < 0 ? std::exp(-x * x * 8) : std::exp(-x * 1.2));
        }
        double body = lp2.process(lp1.process(brown * 14)) * swell * std::exp(-t / (D * 0.45)) * rumble;
        double c = 0;
        // The crackle filter is fed zero between spikes so that each spike rings on. With crack at
        // 0 this block makes no draws, so the later noise sequence differs.
        if (crack > 0) {
            double env = std::min(t / onset, 1.0) * std::exp(-t / (0.09 + distance * 0.2));
            c = crackHp.process(w) * env * crack * (1 - distance * 0.7) * 0.8;
            // Crackles: sparse spikes fading over the first half second.
            if (rng.uniform() < 0.02 * std::exp(-t / 0.35))
                c += crackleBp.process(rng.bipolar() * 6) * crack;
            else
                c += crackleBp.process(0) * crack;
        }
        out[i] = static_cast<float>(std::tanh((body + c) * 1.2) * 0.9);
    }
    fadeTail(out);
    return out;
}

}  // namespace synth
