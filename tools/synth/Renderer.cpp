/*
 * Mixes the notes of a score into one stereo buffer and sets its loudness. Each note is rendered
 * by its instrument and added to the dry left and right sums and to two mono send buses. The echo
 * and then the reverb turn those buses into stereo and add them to the dry sums, and a high-pass
 * follows. The end is then either folded back onto the start for a loop or trimmed and faded.
 * Loudness is measured last, on exactly the samples that are returned, and corrected with a single
 * gain.
 */
#include "Renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "Biquad.h"
#include "Constants.h"
#include "Instrument.h"
#include "Reverb.h"
#include "Rng.h"

namespace synth {

namespace {

constexpr double MAX_SECONDS = 180.0;

}  // namespace

// Kinds other than "music" and "voice" get the final pair, so an unknown kind is not an error
// here.
LoudnessTarget Renderer::target(const std::string& kind) {
    if (kind == "music") return {-21.0, -3.0};
    if (kind == "voice") return {-16.0, -1.0};
    return {-15.0, -1.0};
}

double Renderer::peak(const StereoBuffer& buffer) {
    double p = 0;
    for (float s : buffer.samples) p = std::max(p, static_cast<double>(std::fabs(s)));
    return p;
}

// Silence between sounds would drag a plain RMS down, so quiet windows are left out of the mean.
// The final window may be shorter and is divided by its own sample count. An empty buffer gives 0.
double Renderer::activeRms(const StereoBuffer& buffer) {
    const size_t window = SAMPLE_RATE / 20;
    std::vector<double> energies;
    for (size_t start = 0; start < buffer.frames(); start += window) {
        size_t end = std::min(buffer.frames(), start + window);
        double e = 0;
        for (size_t i = start * 2; i < end * 2; ++i)
            e += static_cast<double>(buffer.samples[i]) * buffer.samples[i];
        energies.push_back(e / static_cast<double>((end - start) * 2));
    }
    if (energies.empty()) return 0;
    double loudest = *std::max_element(energies.begin(), energies.end());
    double sum = 0;
    size_t count = 0;
    // These are energies, so a factor of 0.01 is 20 dB. With a loudest window of 0.25, windows
    // from 0.0025 up count.
    for (double e : energies)
        if (e >= loudest * 0.01) sum += e, ++count;
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

StereoBuffer Renderer::render(const Score& score) {
    std::vector<Instrument> instruments;
    // The order must match score.instruments, because notes refer to their instrument by index.
    for (const auto& def : score.instruments) instruments.emplace_back(def);

    double lastEnd = 0;
    for (const auto& n : score.notes) lastEnd = std::max(lastEnd, n.start + n.duration);
    double body = score.length > 0 ? score.length : lastEnd;
    if (body <= 0) throw std::invalid_argument(score.name + ": the score plays nothing");
    if (body > MAX_SECONDS)
        throw std::invalid_argument(score.name + ": longer than " + std::to_string(MAX_SECONDS) + " s");
    // Notes may ring past the end; the tail catches them and the echo and reverb die-away.
    double total = std::max(body, lastEnd) + score.tail + 1.0;
    size_t frames = static_cast<size_t>(std::ceil(total * SAMPLE_RATE));
    std::vector<double> left(frames), right(frames), reverbBus(frames), echoBus(frames);

    // One generator serves all notes in turn, so reordering the notes or drawing one more number
    // changes the random part of the notes after it.
    Rng rng(score.seed);
    for (const auto& n : score.notes) {
        const Instrument& inst = instruments[n.instrument];
        auto samples = inst.render(n, rng);
        size_t offset = static_cast<size_t>(std::llround(n.start * SAMPLE_RATE));
        // Equal-power panning scaled to leave the centre at unity: pan 0 gives both sides a gain
        // of 1, and pan -1 gives about 1.41 left and 0 right. The sends below take the sample
        // before panning.
        double angle = (inst.pan() + 1) * PI / 4;
        double gl = std::cos(angle) * std::sqrt(2.0), gr = std::sin(angle) * std::sqrt(2.0);
        for (size_t i = 0; i < samples.size() && offset + i < frames; ++i) {
            double s = samples[i];
            left[offset + i] += s * gl;
            right[offset + i] += s * gr;
            reverbBus[offset + i] += s * inst.reverbSend();
            echoBus[offset + i] += s * inst.echoSend();
        }
    }

    // Ping-pong echo: each repeat alternates sides and loses some treble.
    size_t delay = static_cast<size_t>(std::max(1.0, score.echoTime * score.beat() * SAMPLE_RATE));
    if (delay < frames) {
        std::vector<double> lineL(frames), lineR(frames);
        double lpL = 0, lpR = 0, damp = score.echoDamping;
        for (size_t i = 0; i < frames; ++i) {
            // The bus feeds the left line alone and each line is fed from the other's tap. The
            // first repeat therefore sounds left after one delay, the second right after two, and
            // so on.
            double tapL = i >= delay ? lineL[i - delay] : 0, tapR = i >= delay ? lineR[i - delay] : 0;
            lpL = lpL * damp + tapR * (1 - damp);
            lpR = lpR * damp + tapL * (1 - damp);
            lineL[i] = echoBus[i] + lpL * score.echoFeedback;
            lineR[i] = lpR * score.echoFeedback;
            left[i] += tapL * 0.7;
            right[i] += tapR * 0.7;
        }
    }
    Reverb reverb(score.reverbSize, score.reverbDamping);
    for (size_t i = 0; i < frames; ++i) {
        double l, r;
        reverb.process(reverbBus[i], l, r);
        left[i] += l;
        right[i] += r;
    }
    // Sub-audible rumble and DC would only waste headroom.
    Biquad dcL, dcR;
    dcL.set(Biquad::Type::HighPass, 22, 0.707);
    dcR.set(Biquad::Type::HighPass, 22, 0.707);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = dcL.process(left[i]);
        right[i] = dcR.process(right[i]);
    }

    size_t outFrames;
    if (score.loop) {
        // Whatever rings past the end belongs to the start of the next turn of the loop.
        outFrames = static_cast<size_t>(std::llround(score.length * SAMPLE_RATE));
        // The modulo also folds a ring-out longer than the loop: with 1000 output frames, frame
        // 2300 lands on frame 300.
        for (size_t i = outFrames; i < frames; ++i) {
            left[i % outFrames] += left[i];
            right[i % outFrames] += right[i];
        }
    } else {
        outFrames = score.length > 0
                        ? static_cast<size_t>(std::llround((score.length + score.tail) * SAMPLE_RATE))
                        : frames;
        outFrames = std::min(outFrames, frames);
        // Trim the silent end, then fade the last few milliseconds.
        double floor = 0;
        for (size_t i = 0; i < outFrames; ++i)
            floor = std::max({floor, std::fabs(left[i]), std::fabs(right[i])});
        // The threshold is relative to the loudest sample. In a silent buffer it is 0, and the
        // strict comparison then trims nothing. At least 50 ms are kept.
        floor *= dbToGain(-66);
        while (outFrames > SAMPLE_RATE / 20 && std::fabs(left[outFrames - 1]) < floor &&
               std::fabs(right[outFrames - 1]) < floor)
            --outFrames;
        size_t fade = std::min<size_t>(outFrames, SAMPLE_RATE / 100);
        for (size_t i = 0; i < fade; ++i) {
            // i counts back from the end, so the very last sample becomes 0 and the gain rises
            // towards 1 going backwards.
            double g = static_cast<double>(i) / fade;
            left[outFrames - 1 - i] *= g;
            right[outFrames - 1 - i] *= g;
        }
    }

    StereoBuffer out;
    out.samples.resize(outFrames * 2);
    for (size_t i = 0; i < outFrames; ++i) {
        out.samples[2 * i] = static_cast<float>(left[i]);
        out.samples[2 * i + 1] = static_cast<float>(right[i]);
    }
    LoudnessTarget t = score.hasLevel ? LoudnessTarget{score.rmsDb, score.peakDb} : target(score.kind);
    double rms = activeRms(out), pk = peak(out);
    // Both values are divisors below, so silence has to stop here.
    if (rms <= 0 || pk <= 0) throw std::invalid_argument(score.name + ": renders to silence");
    // The smaller gain wins, so the peak ceiling holds even if the RMS target is missed. If RMS
    // asks for a factor of 2 and the peak allows 1.5, the result is 1.5.
    double gain = std::min(dbToGain(t.rmsDb) / rms, dbToGain(t.peakDb) / pk);
    for (float& s : out.samples) s = static_cast<float>(s * gain);
    return out;
}

}  // namespace synth
