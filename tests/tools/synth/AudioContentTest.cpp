// Checks the synthesised sounds of the built application directory: every file decodes, has a
// sane length, does not clip, and every music loops without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "Constants.h"
#include "OggFile.h"
#include "Renderer.h"

namespace fs = std::filesystem;
using synth::DecodedAudio;

namespace {

// One file that must exist: its path below the audio directory without the extension, and whether
// it is music, which decides the length limits and whether its loop is tested.
struct Expected {
    const char* name;
    bool music;
};

// Drives the tests of single files and the loudness comparison; a new sound is covered once it is
// listed here.
const Expected SOUNDS[] = {
    {"global/clic", false},
    {"global/achievement_unlocked", false},
    {"global/snd_title_btn", false},
    {"title/title_music", true},
    {"worldmap/worldmap_music", true},
    {"game/game_music_quizz", true},
    {"game/game_music_drag", true},
    {"game/game_music_precision", true},
    {"game/snd_blimbo_happy_0", false},
    {"game/snd_blimbo_happy_1", false},
    {"game/snd_blimbo_happy_2", false},
    {"game/snd_blimbo_happy_3", false},
    {"game/snd_blimbo_unhappy_0", false},
    {"game/snd_blimbo_unhappy_1", false},
    {"game/snd_blimbo_unhappy_2", false},
    {"game/snd_blimbo_unhappy_3", false},
    {"game/snd_game_begin", false},
    {"game/snd_game_hurry_up", false},
    {"game/snd_game_lose", false},
    {"game/snd_game_star", false},
    {"game/snd_game_win", false},
    {"game/snd_game_win_all", false},
    {"game/baseball/bat", false},
    {"game/baseball/punch", false},
    {"game/baseball/crowd", false},
    {"game/baseball/organ", false},
    {"game/corrida/moo", false},
    {"game/corrida/punch", false},
    {"game/corrida/land", false},
    {"game/savanna/big_thunder", false},
    {"game/savanna/small_thunder", false},
    {"game/savanna/tomtom", false},
    {"game/savanna/tomtombass", false},
    {"game/savanna/tomtomhigh", false},
};

// The loop test must not see effects, which are not meant to repeat, so it is instantiated with
// this subset.
std::vector<Expected> musics() {
    std::vector<Expected> out;
    for (const auto& e : SOUNDS)
        if (e.music) out.push_back(e);
    return out;
}

// "game/baseball/bat" becomes audio/game/baseball/bat.ogg in the build directory.
fs::path audioFile(const std::string& name) {
    return fs::path(MUNDORA_BUILD_DIR) / "audio" / (name + ".ogg");
}

DecodedAudio load(const std::string& name) {
    return synth::OggFile::read(audioFile(name).string());
}

// Goes through the renderer's own measure, so loudness here means the same as when the sounds were
// levelled.
double rmsDb(const DecodedAudio& a) {
    synth::StereoBuffer b;
    b.samples = a.samples;
    return synth::gainToDb(synth::Renderer::activeRms(b));
}

// Plain RMS over both channels. Samples are interleaved, so frame f is at 2 * f and 2 * f + 1, and
// the sum is divided by twice the number of frames. The stretch must lie inside the file and must
// not be empty.
double rmsOf(const DecodedAudio& a, size_t fromFrame, size_t frames) {
    double e = 0;
    for (size_t i = fromFrame * 2; i < (fromFrame + frames) * 2; ++i) e += a.samples[i] * a.samples[i];
    return std::sqrt(e / (frames * 2.0));
}

// Zero crossings per second of the first channel over a stretch: a rough pitch for drums.
double crossingsPerSecond(const DecodedAudio& a, double from, double to) {
    // The end is clamped to the file, but the result is still divided by the full stretch, so a
    // sound shorter than `to` gives too low a figure.
    size_t i0 = static_cast<size_t>(from * a.rate),
           i1 = std::min(a.frames(), static_cast<size_t>(to * a.rate));
    int n = 0;
    for (size_t i = i0 + 1; i < i1; ++i) n += (a.samples[2 * (i - 1)] < 0) != (a.samples[2 * i] < 0);
    // A wave crosses zero twice per period: 220 Hz over 0.2 s gives 88 crossings, and 88 / 2 / 0.2
    // is 220 again.
    return n / 2.0 / (to - from);
}

// Readable test parameters in failure messages.
[[maybe_unused]] void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.name;
}

}  // namespace

class SoundFile : public ::testing::TestWithParam<Expected> {};

TEST_P(SoundFile, DecodesAtFullRateWithASaneLengthAndNoClipping) {
    const Expected& e = GetParam();
    // Stops here if the file is absent, with its path, instead of letting the decoder throw.
    ASSERT_TRUE(fs::exists(audioFile(e.name))) << audioFile(e.name);
    DecodedAudio a = load(e.name);
    EXPECT_EQ(a.rate, synth::SAMPLE_RATE);
    EXPECT_EQ(a.channels, 2);
    double seconds = static_cast<double>(a.frames()) / a.rate;
    if (e.music) {
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 90.0);
    } else {
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 8.0);
    }
    float peak = 0;
    for (float s : a.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_LT(peak, 0.99f) << "clips";
    EXPECT_GT(rmsDb(a), -30.0) << "nearly silent";
    // Needed beside the peak check: std::max(peak, NaN) keeps the old peak, so a NaN would go
    // unnoticed there.
    EXPECT_TRUE(std::all_of(a.samples.begin(), a.samples.end(), [](float s) { return std::isfinite(s); }));
}

class MusicFile : public ::testing::TestWithParam<Expected> {};

TEST_P(MusicFile, LoopsWithoutAClick) {
    const Expected& e = GetParam();
    DecodedAudio a = load(e.name);
    size_t n = a.frames();
    // The checks below reach a few frames back over the seam and need enough values for a
    // percentile.
    ASSERT_GT(n, 1000u);
    // A click is a kink: the second difference (x[i+1] - 2 x[i] + x[i-1]) across the seam, where
    // the last samples run into the first ones, must be no larger than it typically is inside.
    auto at = [&](long i, int c) {
        // Wraps the index round the loop: -1 is the last frame, n - 1, and n is the first. The
        // arithmetic is signed, since a negative i mixed with size_t would turn into a huge
        // number; i must not be below -n.
        return a.samples[static_cast<size_t>((i + static_cast<long>(n)) % static_cast<long>(n)) * 2 + c];
    };
    for (int c = 0; c < 2; ++c) {
        std::vector<float> steps;
        steps.reserve(n);
        // Starts at frame 1, so the step over the seam is not part of what it is measured against.
        for (long i = 1; i < static_cast<long>(n); ++i) steps.push_back(std::fabs(at(i, c) - at(i - 1, c)));
        // Index of the 99.9th percentile: of 2000000 steps, k is 1998000. The largest step would
        // be too lenient a limit, as one sharp attack in the music could set it.
        size_t k = steps.size() * 999 / 1000;
        // Puts the value that sorting would place at k there, without the cost of sorting millions
        // of samples.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(k), steps.end());
        EXPECT_LE(std::fabs(at(0, c) - at(-1, c)), steps[k])
            << e.name << " channel " << c << ": the loop point steps";
    }
    for (int c = 0; c < 2; ++c) {
        // The steps alone miss a sudden change of slope. 0.1, 0.2, 0.3 has a second difference of
        // 0, while 0.1, 0.2, 0.1 has one of 0.2 with steps of the same size.
        std::vector<float> kinks;
        kinks.reserve(n);
        for (long i = 1; i + 1 < static_cast<long>(n); ++i)
            kinks.push_back(std::fabs(at(i + 1, c) - 2 * at(i, c) + at(i - 1, c)));
        size_t k = kinks.size() * 999 / 1000;
        std::nth_element(kinks.begin(), kinks.begin() + static_cast<long>(k), kinks.end());
        float typical = kinks[k], seam = 0;
        // Looks at seven centres round the seam, which read frames n - 4 to 4.
        for (long i = -3; i <= 3; ++i)
            seam = std::max(seam, std::fabs(at(i + 1, c) - 2 * at(i, c) + at(i - 1, c)));
        EXPECT_LE(seam, typical) << e.name << " channel " << c << ": the loop point clicks";
    }
    // No gap either: the music plays on into its end and from its start, as loud as elsewhere.
    size_t w = static_cast<size_t>(a.rate / 5);
    // w is a fifth of a second, 8820 frames at 44100 Hz; the first and the last such stretch are
    // held against the whole piece.
    double whole = rmsOf(a, 0, n), tail = rmsOf(a, n - w, w), head = rmsOf(a, 0, w);
    // 12 dB is about a quarter of the amplitude, enough room for a quiet ending but not for a fade
    // to silence.
    EXPECT_GT(synth::gainToDb(tail), synth::gainToDb(whole) - 12)
        << e.name << " fades out before the loop point";
    EXPECT_GT(synth::gainToDb(head), synth::gainToDb(whole) - 12) << e.name << " starts from silence";
}

// Test names may not contain a slash, so "game/baseball/bat" is shown as game_baseball_bat.
std::string testName(const ::testing::TestParamInfo<Expected>& info) {
    std::string s = info.param.name;
    std::replace(s.begin(), s.end(), '/', '_');
    return s;
}

INSTANTIATE_TEST_SUITE_P(All, SoundFile, ::testing::ValuesIn(SOUNDS), testName);
INSTANTIATE_TEST_SUITE_P(All, MusicFile, ::testing::ValuesIn(musics()), testName);

TEST(AudioContent, MusicsSitUnderTheEffects) {
    std::vector<double> music, effects;
    for (const auto& e : SOUNDS) (e.music ? music : effects).push_back(rmsDb(load(e.name)));
    std::sort(music.begin(), music.end());
    std::sort(effects.begin(), effects.end());
    // After sorting, the last entry is the loudest. The table has 29 effects, so index 14 is the
    // exact middle.
    double loudestMusic = music.back(), medianEffect = effects[effects.size() / 2];
    // With a median effect at -16 dB, for example, the loudest music has to stay below -19 dB.
    EXPECT_LT(loudestMusic, medianEffect - 3.0);
    // Each family is evened out: no effect shouts over the others.
    EXPECT_LT(effects.back() - medianEffect, 3.0);
    // Music is held together on both sides, whereas an effect may be much quieter than the median
    // but not 3 dB louder.
    EXPECT_LT(music.back() - music.front(), 3.0);
}

TEST(AudioContent, TheThreeSavannaDrumsAreToldApartByPitch) {
    // Leaves out the first 50 ms, where the noise of the strike would add crossings, and counts
    // over the 0.2 s after that.
    double bass = crossingsPerSecond(load("game/savanna/tomtombass"), 0.05, 0.25);
    double mid = crossingsPerSecond(load("game/savanna/tomtom"), 0.05, 0.25);
    double high = crossingsPerSecond(load("game/savanna/tomtomhigh"), 0.05, 0.25);
    // Each drum must be more than 1.3 times as high as the one before: with the bass at 80, the
    // middle one has to be above 104.
    EXPECT_LT(bass * 1.3, mid);
    EXPECT_LT(mid * 1.3, high);
}

TEST(AudioContent, EveryManifestSoundHasItsFile) {
    fs::path manifest = fs::path(MUNDORA_SOURCE_DIR) / "assets" / "manifest" / "assets.json";
    ASSERT_TRUE(fs::exists(manifest)) << manifest << " is missing";
    std::ifstream in(manifest);
    nlohmann::json j = nlohmann::json::parse(in);
    int checked = 0;
    for (const auto& [key, list] : j.items())
        for (const auto& entry : list) {
            // Both flags count as false when absent, so other kinds of entries are skipped.
            if (!entry.value("sound", false) && !entry.value("music", false)) continue;
            // An entry without a type is looked for as .mp3, so one that is stored as .ogg has to
            // say so.
            std::string file =
                entry["name"].get<std::string>() + "." + entry.value("type", std::string("mp3"));
            EXPECT_TRUE(fs::exists(fs::path(MUNDORA_BUILD_DIR) / "audio" / file))
                << key << ": audio/" << file;
            ++checked;
        }
    // Without this a manifest that lists no sounds would pass, because the loop would have checked
    // nothing.
    EXPECT_GT(checked, 0);
}
