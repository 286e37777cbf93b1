/*
 * Tests sound loading and playback through the AudioEngine singleton, with generated sine tones
 * and, where they are built, real music files. Most tests switch the engine to virtual time, start
 * sounds with an end callback and then pump the clock by hand, so ends come at computable moments
 * without waiting. Others use the real device, a Runtime that drives the engine through its frame
 * tasks, or a fresh opening of the mixer. The engine outlives every test, so each one has to leave
 * no sound playing that refers to its locals, and to restore the clock mode it changed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/Sound.h"
#include "engine/core/ResourceCounters.h"
#include "engine/runtime/Runtime.h"

using engine::AudioEngine;
using engine::Sound;

namespace {

// A mono 16-bit 22050 Hz WAV of a sine tone lasting `seconds`.
std::vector<std::uint8_t> makeWav(double seconds) {
    const std::uint32_t rate = 22050;
    // The conversion truncates: 0.25 s is 5512.5 frames, stored as 5512, so the decoded length is
    // a hair under the requested one.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::uint8_t> out;
    // WAV numbers are little-endian, so the low byte goes first whatever the host's byte order.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(v & 0xff);
        out.push_back(v >> 8);
    };
    // Byte by byte: GCC 12 at -O2 warns falsely on a range insert of a literal (-Wstringop-overflow).
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own 8 first bytes: 44 bytes of header less 8 is 36, plus 2
    // bytes per mono sample.
    put32(36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // Format 1 is plain PCM; after it come one channel, the rate, bytes per second, bytes per
    // frame and bits per sample.
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        put16(static_cast<std::uint16_t>(std::lround(8000 * std::sin(i * 0.1))));
    return out;
}

std::shared_ptr<Sound> tone(double seconds) {
    auto bytes = makeWav(seconds);
    std::string error;
    auto s = Sound::loadFromMemory(bytes.data(), bytes.size(), "tone", &error);
    // An ASSERT needs a function returning void, so a failure is only recorded here and the caller
    // may receive null.
    EXPECT_TRUE(s) << error;
    return s;
}

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override { AudioEngine::instance().setVirtualTime(true); }
    void TearDown() override {
        // Sounds are stopped before the clock changes, because their callbacks hold references to
        // locals of a test body that has already returned.
        AudioEngine::instance().stopAll();
        AudioEngine::instance().setVirtualTime(false);
    }
    // Advances the virtual clock frame by frame, noting when each end arrives.
    void runFrames(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.1 s is 6 frames and 1.0 s is 60, even if the
        // product falls slightly short.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            // The clock moves before the pump, so a callback that reads _time sees the end of the
            // frame in which its sound finished.
            _time += 1.0 / 60;
            AudioEngine::instance().pump(1.0 / 60);
        }
    }
    // Seconds of virtual time since the test began; it starts at 0 because the fixture is built
    // anew for each test.
    double _time = 0;
};

TEST_F(AudioEngineTest, DurationIsTheDecodedLength) {
    auto s = tone(0.25);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->duration(), 0.25, 0.002);
    EXPECT_GT(s->bytes(), 0u);
}

TEST_F(AudioEngineTest, EndsArriveInOrderAfterEachRealLengthOnTheVirtualClock) {
    auto& audio = AudioEngine::instance();
    struct Case {
        const char* name;
        double length;
        int times;
    };
    // The starting order differs from the order of the ends, so a list in starting order would
    // fail. The tone played three times lasts 3 x 0.1 = 0.3 s and falls between mid and long.
    const Case cases[] = {{"long", 0.5, 1}, {"short", 0.1, 1}, {"thrice", 0.1, 3}, {"mid", 0.2, 1}};
    std::vector<std::pair<std::string, double>> ends;
    for (const auto& c : cases) {
        int ch = audio.play(tone(c.length), {.times = c.times, .volume = 0.5f, .pan = -0.5f},
                            [&, name = c.name](int) { ends.emplace_back(name, _time); });
        ASSERT_NE(ch, AudioEngine::NO_CHANNEL);
    }
    runFrames(1.0);
    ASSERT_EQ(ends.size(), 4u);
    const std::pair<const char*, double> expected[] = {
        {"short", 0.1}, {"mid", 0.2}, {"thrice", 0.3}, {"long", 0.5}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ends[i].first, expected[i].first);
        EXPECT_GE(ends[i].second, expected[i].second - 1e-6);
        // An end is only noticed at a pump, so it may come up to one frame late; the extra 0.01 s
        // allows for the decoded length.
        EXPECT_LT(ends[i].second, expected[i].second + 1.0 / 60 + 0.01);
    }
    EXPECT_EQ(audio.playingCount(), 0);
}

TEST_F(AudioEngineTest, StopDropsTheEndAndFreesTheChannel) {
    auto& audio = AudioEngine::instance();
    int heard = 0;
    int ch = audio.play(tone(0.1), {}, [&](int) { ++heard; });
    EXPECT_TRUE(audio.isPlaying(ch));
    audio.stop(ch);
    EXPECT_FALSE(audio.isPlaying(ch));
    // Five times the tone's length goes by, so an end that was merely postponed would show up.
    runFrames(0.5);
    EXPECT_EQ(heard, 0);
    audio.stop(ch);  // stopping twice, or a bad channel, is harmless
    audio.stop(-1);
    audio.stop(AudioEngine::CHANNELS);
}

TEST_F(AudioEngineTest, NoChannelAvailableWhenAllThirtyTwoPlay) {
    auto& audio = AudioEngine::instance();
    auto s = tone(1.0);
    std::vector<int> channels;
    for (int i = 0; i < AudioEngine::CHANNELS; ++i) channels.push_back(audio.play(s));
    for (int ch : channels) EXPECT_NE(ch, AudioEngine::NO_CHANNEL);
    EXPECT_EQ(audio.play(s), AudioEngine::NO_CHANNEL);
    // With every other channel busy, the freed one is the only choice, so the next play must
    // return exactly that number.
    audio.stop(channels[7]);
    EXPECT_EQ(audio.play(s), channels[7]);
    EXPECT_EQ(audio.play(nullptr), AudioEngine::NO_CHANNEL);
}

TEST_F(AudioEngineTest, EndCallbackMayStartAnotherSound) {
    auto& audio = AudioEngine::instance();
    auto s = tone(0.1);
    std::vector<double> ends;
    // The function captures itself by reference to restart the sound, so it has to outlive the
    // last callback. The third call starts nothing, which ends the chain.
    std::function<void(int)> again = [&](int) {
        ends.push_back(_time);
        if (ends.size() < 3) audio.play(s, {}, again);
    };
    audio.play(s, {}, again);
    runFrames(1.0);
    ASSERT_EQ(ends.size(), 3u);
    // Each of the three ends may slip by up to a frame and push back the next start, hence a
    // tolerance of three frames.
    EXPECT_NEAR(ends[2], 0.3, 3.0 / 60 + 0.01);
}

TEST(AudioEngineDeviceTest, RealTimeEndComesFromTheMixerThread) {
    auto& audio = AudioEngine::instance();
    // No fixture sets the clock here, so the test chooses real time itself.
    audio.setVirtualTime(false);
    auto s = tone(0.05);
    ASSERT_TRUE(s);
    bool ended = false, stoppedEnded = false;
    // Forty rounds of 0.05 s make about 2 s, so this sound is still playing when it is stopped;
    // its callback must stay silent while the other sound's end comes in.
    int stopped = audio.play(s, {.times = 40}, [&](int) { stoppedEnded = true; });
    audio.stop(stopped);
    audio.play(s, {}, [&](int) { ended = true; });
    // The loop leaves as soon as the end arrives; the 5 s limit only keeps a missing end from
    // hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        audio.pump();
    }
    EXPECT_TRUE(ended) << "driver " << audio.driver();
    EXPECT_FALSE(stoppedEnded);
}

TEST(SoundTest, UndecodableFileIsAnErrorNamingIt) {
    const char junk[] = "this is not a sound at all, not even close";
    std::string error;
    EXPECT_FALSE(Sound::loadFromMemory(junk, sizeof junk, "audio/broken.ogg", &error));
    EXPECT_NE(error.find("audio/broken.ogg"), std::string::npos) << error;
    // A file that cannot be opened is reported the same way as one that cannot be decoded: a null
    // sound and a message holding its path.
    EXPECT_FALSE(Sound::load("/nonexistent/clic.mp3", &error));
    EXPECT_NE(error.find("/nonexistent/clic.mp3"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(AudioEngineRuntimeTest, EndsFollowTheRuntimesVirtualClockThroughItsFrameTasks) {
    for (int run = 0; run < 2; ++run) {  // a second runtime (often at the same address) is picked up too
        SCOPED_TRACE(run);
        engine::Runtime runtime(engine::RuntimeOptions{.virtualTime = true, .headless = true});
        ASSERT_EQ(engine::Runtime::current(), &runtime);
        auto& audio = AudioEngine::instance();
        // Called in the first run only: the second runtime has to be followed without asking
        // again.
        if (run == 0) audio.followRuntime();
        bool ended = false;
        ASSERT_NE(audio.play(tone(0.5), {}, [&](int) { ended = true; }), AudioEngine::NO_CHANNEL);
        EXPECT_TRUE(audio.virtualTime());
        // 29 frames make 0.483 s, just short of the 0.5 s tone; the two further frames below reach
        // 0.517 s, which leaves room for rounding.
        for (int frame = 0; frame < 29; ++frame) {
            runtime.advanceVirtualTime(1.0 / 60);
            runtime.runFrameTasks();
        }
        EXPECT_FALSE(ended) << "ended before its length";
        for (int frame = 0; frame < 2; ++frame) {
            runtime.advanceVirtualTime(1.0 / 60);
            runtime.runFrameTasks();
        }
        EXPECT_TRUE(ended);
        // Stopped while this runtime still exists, so the next run starts with no sound left over.
        audio.stopAll();
    }
    AudioEngine::instance().setVirtualTime(false);
}

}  // namespace

namespace {

// A music of the built application directory (the engine's tests build without the assets).
std::shared_ptr<Sound> builtMusic(const char* relative) {
    const std::string path = std::string(MUNDORA_BUILD_DIR) + "/audio/" + relative;
    // Null without a failure means the file is not there; a file that is there but does not load
    // also records a failure.
    if (!std::ifstream(path)) return nullptr;
    std::string error;
    auto s = Sound::load(path, &error);
    EXPECT_TRUE(s) << error;
    return s;
}

// A macro and not a function, because GTEST_SKIP returns from the function it is written in. The
// file must be a string literal, as it is joined to the neighbouring ones.
#define MUSIC_OR_SKIP(var, file) \
    auto var = builtMusic(file); \
    if (!var) GTEST_SKIP() << "audio/" file " is not built (the assets are)"

TEST_F(AudioEngineTest, LongVorbisFilesStreamAndShortSoundsDecode) {
    MUSIC_OR_SKIP(music, "title/title_music.ogg");
    EXPECT_TRUE(music->streamed());
    EXPECT_EQ(music->chunk(), nullptr);
    const auto size =
        std::filesystem::file_size(std::string(MUNDORA_BUILD_DIR) + "/audio/title/title_music.ogg");
    EXPECT_EQ(music->bytes(), size) << "the compressed file, not its samples";
    EXPECT_GT(music->duration(), Sound::STREAM_MIN_SECONDS);
    auto effect = tone(0.25);
    EXPECT_FALSE(effect->streamed());
    EXPECT_NE(effect->chunk(), nullptr);
    auto clic = builtMusic("global/clic.ogg");
    // Required rather than skipped: the title music was found, so the assets are built and this
    // one should be there too.
    ASSERT_TRUE(clic);
    EXPECT_FALSE(clic->streamed()) << "a short Vorbis effect is decoded";
}

TEST_F(AudioEngineTest, AStreamPlaysOnTheMusicChannelAndEndsOnTheVirtualClock) {
    MUSIC_OR_SKIP(music, "title/title_music.ogg");
    auto& audio = AudioEngine::instance();
    bool ended = false;
    const int ch = audio.play(music, {.times = 2, .volume = 0.5f}, [&](int) { ended = true; });
    // Effects use the numbers 0 to CHANNELS - 1, and streams are numbered from CHANNELS up.
    ASSERT_GE(ch, AudioEngine::CHANNELS) << "not one of the effects' channels";
    EXPECT_TRUE(audio.isPlaying(ch));
    audio.setVolume(ch, 0.2f);
    audio.setPan(ch, -1);
    // Stops 0.1 s before the end of the second round; the next 0.2 s carry the clock 0.1 s past
    // it.
    runFrames(music->duration() * 2 - 0.1);
    EXPECT_FALSE(ended) << "it plays twice in a row";
    runFrames(0.2);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(audio.isPlaying(ch));
}

TEST_F(AudioEngineTest, StreamsPlayTogetherForACrossFadeUntilTheMusicVoicesAreBusy) {
    MUSIC_OR_SKIP(title, "title/title_music.ogg");
    MUSIC_OR_SKIP(map, "worldmap/worldmap_music.ogg");
    auto& audio = AudioEngine::instance();
    const int a = audio.play(title, {.times = 5});
    // A volume of 0 is still a playing sound, as at the start of a fade, and it holds its voice.
    const int b = audio.play(map, {.volume = 0});
    ASSERT_NE(a, AudioEngine::NO_CHANNEL);
    ASSERT_NE(b, AudioEngine::NO_CHANNEL);
    EXPECT_NE(a, b);
    EXPECT_EQ(audio.playingCount(), 2);
    audio.stop(a);
    EXPECT_FALSE(audio.isPlaying(a));
    EXPECT_TRUE(audio.isPlaying(b));
    std::vector<int> more;
    // Starts at 1 because the map music already holds one voice. Nothing pumps the clock in this
    // test, so no voice is freed meanwhile.
    for (int i = 1; i < AudioEngine::MUSIC_VOICES; ++i) more.push_back(audio.play(title));
    for (int ch : more) EXPECT_NE(ch, AudioEngine::NO_CHANNEL);
    EXPECT_EQ(audio.play(title), AudioEngine::NO_CHANNEL) << "every music voice is busy";
    EXPECT_NE(audio.play(tone(0.1)), AudioEngine::NO_CHANNEL) << "effects still have their channels";
}

TEST(AudioEngineOpening, NoDeviceFallsBackToTheDummyDriverAndSoundsStillPlay) {
    // The driver named in the environment does not exist: the mixer must open on the dummy driver,
    // not try the missing one again.
    AudioEngine::shutdown();
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned; after that, before only
    // tells whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    auto& audio = AudioEngine::instance();
    EXPECT_EQ(audio.driver(), "dummy");
    EXPECT_EQ(engine::ResourceCounters::audioDriver(), std::optional<std::string>("dummy"));
    audio.setVirtualTime(true);
    bool ended = false;
    EXPECT_NE(audio.play(tone(0.2), {}, [&](int) { ended = true; }), AudioEngine::NO_CHANNEL);
    audio.pump(0.25);
    EXPECT_TRUE(ended) << "played, silently, and ended in time";
    audio.setVirtualTime(false);
    // Closed again so that later tests open the mixer with the restored variable, not on the dummy
    // driver.
    AudioEngine::shutdown();
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioEngineOpening, OpeningInTheBackgroundAttachesToTheRuntimeOnceOpen) {
    AudioEngine::shutdown();
    EXPECT_FALSE(AudioEngine::isOpen());
    engine::Runtime runtime(engine::RuntimeOptions{.virtualTime = true, .headless = true});
    AudioEngine::openInBackground(&runtime);
    AudioEngine::openInBackground(&runtime);  // a second call while opening changes nothing
    auto& audio = AudioEngine::instance();    // waits for the opening
    EXPECT_TRUE(AudioEngine::isOpen());
    EXPECT_FALSE(audio.driver().empty());
    // One round of frame tasks comes first, then the clock is checked: the engine must by now have
    // taken over the runtime's virtual time.
    runtime.runFrameTasks();
    EXPECT_TRUE(audio.virtualTime()) << "attached to the runtime, whose time is virtual";
    bool ended = false;
    ASSERT_NE(audio.play(tone(0.1), {}, [&](int) { ended = true; }), AudioEngine::NO_CHANNEL);
    // Eight frames are 0.133 s, beyond the 0.1 s tone, and nothing here calls pump() directly.
    for (int i = 0; i < 8; ++i) {
        runtime.advanceVirtualTime(1.0 / 60);
        runtime.runFrameTasks();
    }
    EXPECT_TRUE(ended) << "the frame task pumps it";
    audio.setVirtualTime(false);
    AudioEngine::shutdown();
}

TEST(AudioEngineDeviceStreamTest, AStreamPlaysOnInRealTime) {
    // The mixer's thread decodes it as it plays; a stream it cannot decode would end at once.
    auto music = builtMusic("title/title_music.ogg");
    if (!music) GTEST_SKIP() << "audio/title/title_music.ogg is not built (the assets are)";
    auto& audio = AudioEngine::instance();
    audio.setVirtualTime(false);
    bool ended = false;
    const int ch = audio.play(music, {.volume = 0.1f}, [&](int) { ended = true; });
    ASSERT_NE(ch, AudioEngine::NO_CHANNEL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    audio.pump();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(audio.isPlaying(ch));
    // There is no fixture to clean up, and the callback refers to a local, so the music must not
    // play on past this point.
    audio.stop(ch);
}

}  // namespace
