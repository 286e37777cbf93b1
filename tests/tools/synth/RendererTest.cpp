/*
 * Renders short scores, written as text in the tests, and checks the stereo samples that come out,
 * along with single instruments and the Ogg Vorbis files. A score passes through the parser and
 * then the renderer, and an error in either is expected as invalid_argument. Samples are
 * interleaved, left before right, so most loops here read index 2 * i for the left channel. The
 * loop tests share one score whose last chord rings past the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Constants.h"
#include "Instrument.h"
#include "OggFile.h"
#include "Renderer.h"
#include "Rng.h"
#include "Score.h"

using namespace synth;

namespace {

StereoBuffer render(const std::string& text) {
    return Renderer::render(Score::parse(text, "test.score"));
}

// A loop whose last chord rings well past the end, through echo and reverb.
const char* RINGING_LOOP =
    "kind music\ntempo 120\nlength 2 bars\nloop\ntail 3\n"
    "reverb size=0.8\necho time=0.5 feedback=0.5\n"
    "instrument pad tone wave=saw attack=0.01 decay=0.5 sustain=0.8 release=1.5 cutoff=2000 reverb=0.5 "
    "echo=0.5\n"
    "play pad at 0: C4/1 E4 G4 C5 E5 G5 C6\n"
    "play pad at 7: [C4 E4 G4]/1\n";

}  // namespace

TEST(Renderer, LoopIsExactlyItsLengthAndContinuousAcrossTheSeam) {
    StereoBuffer b = render(RINGING_LOOP);
    // At tempo 120 two bars of four beats last 8 * 0.5 = 4 seconds. The ringing tail must be mixed
    // into the start, not added to the length.
    ASSERT_EQ(b.frames(), static_cast<size_t>(4.0 * SAMPLE_RATE));
    size_t n = b.frames();
    double maxStep = 0;
    for (size_t i = 1; i < n; ++i)
        maxStep = std::max(maxStep, static_cast<double>(std::fabs(b.samples[2 * i] - b.samples[2 * i - 2])));
    // The jump from the last left sample to the first, which may be no larger than the largest
    // step inside the loop.
    double seam = std::fabs(b.samples[0] - b.samples[2 * (n - 1)]);
    EXPECT_LE(seam, maxStep);
    // The chord held over the end is heard again at the start: the head is not silent.
    double head = 0;
    for (size_t i = 0; i < 2000; ++i) head += std::fabs(b.samples[2 * i]);
    EXPECT_GT(head / 2000, 0.005);
}

TEST(Renderer, WrappedTailMatchesTheSecondTurnOfAnUnwrappedRender) {
    // The same loop rendered twice in a row without wrapping: its second turn is what a player
    // hears after the first repetition, and must equal the wrapped file.
    std::string twice = std::string(RINGING_LOOP);
    // 19 is the length of "length 2 bars\nloop\n", both newlines included, and has to follow that
    // text if it changes.
    twice.replace(twice.find("length 2 bars\nloop\n"), 19, "length 4 bars\nloop\n");
    // The same notes one loop of 8 beats later: 0 becomes 8 and 7 becomes 15.
    twice += "play pad at 8: C4/1 E4 G4 C5 E5 G5 C6\nplay pad at 15: [C4 E4 G4]/1\n";
    StereoBuffer one = render(RINGING_LOOP), two = render(twice);
    // Loudness is normalised separately; compare shapes by correlation.
    size_t n = one.frames();
    double dot = 0, a2 = 0, b2 = 0;
    for (size_t i = 0; i < n * 2; ++i) {
        // n frames are n * 2 samples, so this offset is where the second turn starts, with the
        // first turn's tail sounding into it.
        double a = one.samples[i], b = two.samples[n * 2 + i];
        dot += a * b, a2 += a * a, b2 += b * b;
    }
    // The normalised correlation is 1 for equal shapes whatever their loudness: with b = 0.5 * a
    // it is 0.5 / sqrt(0.25).
    EXPECT_GT(dot / std::sqrt(a2 * b2), 0.99);
}

TEST(Renderer, EffectsAndMusicsMeetTheirLoudnessTargets) {
    const std::pair<const char*, const char*> cases[] = {
        {"effect", "instrument a tone wave=square\nplay a at 0: A4/0.5\n"},
        {"voice", "instrument a vocal vowels=a,i\nplay a at 0: A4/0.5\n"},
        {"music", "length 4 beats\nloop\ninstrument a tone wave=saw\nplay a at 0: A3/4\n"},
    };
    for (auto [kind, body] : cases) {
        StereoBuffer b = render(std::string("kind ") + kind + "\n" + body);
        LoudnessTarget t = Renderer::target(kind);
        double rms = gainToDb(Renderer::activeRms(b)), peak = gainToDb(Renderer::peak(b));
        // The ceiling holds for each kind, with 0.01 dB left for rounding.
        EXPECT_LE(peak, t.peakDb + 0.01) << kind;
        // Either the RMS target is met, or the peak ceiling stopped the gain first.
        EXPECT_TRUE(std::fabs(rms - t.rmsDb) < 0.1 || std::fabs(peak - t.peakDb) < 0.01)
            << kind << " rms " << rms;
    }
    EXPECT_LT(Renderer::target("music").rmsDb, Renderer::target("effect").rmsDb);
}

TEST(Renderer, RendersTheSameSamplesEveryTime) {
    // A crowd draws random numbers, so this fails if any of them depend on something other than
    // the score, such as a generator kept between renders.
    const char* text = "seed 3\ninstrument c crowd voices=6\nplay c at 0: C4/1\n";
    EXPECT_EQ(render(text).samples, render(text).samples);
}

TEST(Renderer, RefusesScoresThatPlayNothingOrHaveBadParameters) {
    // An instrument is defined but no play line uses it.
    EXPECT_THROW(render("instrument a tone\n"), std::invalid_argument);
    // Each score has one mistake, paired with the part of the message that has to point at it.
    const std::pair<const char*, const char*> cases[] = {
        {"instrument a tone cutof=300\nplay a at 0: C4\n", "has no parameter \"cutof\""},
        {"instrument a tone cutoff=lots\nplay a at 0: C4\n", "cutoff is not a number"},
        {"instrument a tone wave=wobble\nplay a at 0: C4\n", "unknown wave"},
        {"instrument a vocal vowels=a,x\nplay a at 0: C4\n", "unknown vowel"},
        {"instrument a banjo\nplay a at 0: C4\n", "unknown voice"},
    };
    for (auto [text, message] : cases) {
        try {
            render(text);
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(Instrument, EveryVoiceSoundsAndEndsAtRest) {
    // Voice names with their parameters as key=value pairs separated by spaces; an empty text
    // leaves the voice on its defaults.
    const char* voices[][2] = {
        {"tone", "wave=saw cutoff=800 fenv=1000"},
        {"tone", "fmratio=3.5 fmindex=2"},
        {"tone", "wave=triangle unison=3"},
        {"noise", "color=pink filter=bp from=500 to=4000"},
        {"noise", "color=brown"},
        {"kick", ""},
        {"snare", ""},
        {"hat", ""},
        {"clap", ""},
        {"tom", ""},
        {"shaker", ""},
        {"organ", ""},
        {"vocal", "vowels=m,o,u"},
        {"crowd", "voices=4"},
        {"thunder", "distance=0.5"},
    };
    for (auto [voice, params] : voices) {
        InstrumentDef def{"x", voice, {}};
        std::string p = params;
        size_t start = 0;
        // Cuts the text at spaces: "wave=saw cutoff=800" gives "wave=saw" from 0 to 8, then starts
        // again at 9. An empty text never enters the loop.
        while (start < p.size()) {
            size_t end = p.find(' ', start);
            std::string kv = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
            def.params[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        Instrument inst(def);
        // A new generator with the same seed for each voice, so the result does not depend on the
        // order of the table.
        Rng rng(1);
        auto v = inst.render({0, 0, 0.5, 57, 0.8}, rng);
        // An empty result must stop the test here, as front() and back() below would be undefined.
        ASSERT_FALSE(v.empty()) << voice;
        double energy = 0;
        for (float s : v) {
            ASSERT_TRUE(std::isfinite(s)) << voice;
            energy += s * s;
        }
        EXPECT_GT(std::sqrt(energy / v.size()), 1e-3) << voice << " " << params;
        // Exactly zero, since a note is added to a mix: a first or last sample of another value
        // would be a sudden jump, heard as a click.
        EXPECT_EQ(v.front(), 0.f) << voice << " starts with a step";
        EXPECT_EQ(v.back(), 0.f) << voice << " ends with a step";
    }
}

TEST(OggFile, RoundTripKeepsLengthAndWaveform) {
    StereoBuffer b;
    // Vorbis codes blocks whose sizes are powers of two, so an odd length like this shows whether
    // the padding at the end is cut off again.
    const size_t n = 12345;
    for (size_t i = 0; i < n; ++i) {
        // The channels differ in pitch and level, so swapping or merging them would go far beyond
        // the error allowed below.
        b.samples.push_back(static_cast<float>(0.5 * std::sin(2 * PI * 440 * i / SAMPLE_RATE)));
        b.samples.push_back(static_cast<float>(0.3 * std::sin(2 * PI * 660 * i / SAMPLE_RATE)));
    }
    std::string path =
        (std::filesystem::temp_directory_path() / ("ogg_" + std::to_string(::getpid()) + ".ogg")).string();
    OggFile::write(path, b, 0.5f);
    DecodedAudio d = OggFile::read(path);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, SAMPLE_RATE);
    // Has to hold before the loop, which indexes the original by the decoded size.
    ASSERT_EQ(d.frames(), n);
    double err = 0;
    for (size_t i = 0; i < d.samples.size(); ++i)
        err = std::max(err, static_cast<double>(std::fabs(d.samples[i] - b.samples[i])));
    // Vorbis is lossy, so the largest error of a single sample is bounded instead of asking for
    // equality.
    EXPECT_LT(err, 0.05);
    std::filesystem::remove(path);
}

TEST(OggFile, CorruptOrMissingFilesFailNamingTheFile) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("bad_" + std::to_string(::getpid()) + ".ogg")).string();
    // Starts with the marker of an Ogg page, so the file looks right at first and fails only when
    // the stream is read.
    std::ofstream(path) << "OggS but not really a vorbis stream at all";
    // One file that exists but is damaged and one that does not exist; both errors must carry the
    // path.
    for (const std::string& p : {path, std::string("/nonexistent/x.ogg")}) {
        try {
            OggFile::read(p);
            ADD_FAILURE() << p;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(path);
}
