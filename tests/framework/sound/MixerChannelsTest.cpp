/*
 * Plays sounds through MixerChannels on the real audio engine and checks which handles report an
 * end, and when. The fixture switches the engine to virtual time, so playback moves on by the
 * seconds a test passes to pump. The audio engine is shared by the whole process, which is why
 * stopAll runs on both sides of each test. Two tests put a SoundEngine on top; there pump moves
 * the playback while advanceTime moves the fades, and they destroy the SoundEngine instance at
 * their start and end so that no tags or ids carry over.
 */
#include "framework/sound/MixerChannels.h"
#include "framework/sound/SoundEngine.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/Sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A mono 16-bit WAV of `seconds` of a quiet square wave.
std::shared_ptr<engine::Sound> makeSound(double seconds) {
    // The length is cut to whole samples: 0.2 s gives 4410 samples, so 8820 data bytes behind the
    // 44-byte header.
    const int rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::uint8_t> wav(44 + samples * 2);
    // The header fields are copied in the machine's own byte order, so the result is a valid
    // little-endian WAV on a little-endian host.
    auto put32 = [&wav](std::size_t at, std::uint32_t v) { std::memcpy(&wav[at], &v, 4); };
    auto put16 = [&wav](std::size_t at, std::uint16_t v) { std::memcpy(&wav[at], &v, 2); };
    std::memcpy(&wav[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    put32(4, 36 + samples * 2);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&wav[36], "data", 4);
    put32(40, samples * 2);
    // The sign flips every 50 samples, a period of 100 samples or 220.5 Hz. The cast keeps the
    // two's complement bits of -2000 in the unsigned field.
    for (std::uint32_t i = 0; i < samples; ++i)
        put16(44 + i * 2, (i / 50) % 2 ? 2000 : static_cast<std::uint16_t>(-2000));
    std::string error;
    auto sound = engine::Sound::loadFromMemory(wav.data(), wav.size(), "square.wav", &error);
    // An ASSERT macro can't be used in a function that returns a value, so on failure the null
    // sound still reaches the caller.
    EXPECT_NE(sound, nullptr) << error;
    return sound;
}

class MixerChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No sound card on test machines: the dummy driver, unless the caller chose one.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine::AudioEngine::instance().setVirtualTime(true);
        engine::AudioEngine::instance().stopAll();
    }
    void TearDown() override { engine::AudioEngine::instance().stopAll(); }
};

TEST_F(MixerChannelsTest, EndsArriveByHandleAfterTheSoundsLength) {
    auto channels = std::make_shared<framework::MixerChannels>();
    std::vector<framework::ISoundChannels::Handle> ended;
    channels->setEndHandler([&ended](framework::ISoundChannels::Handle h) { ended.push_back(h); });
    const auto sound = makeSound(0.2);
    const auto once = channels->play(framework::SoundRef(sound), 1, 1, 0);
    const auto twice = channels->play(framework::SoundRef(sound), 2, 0.5, -1);
    ASSERT_NE(once, framework::ISoundChannels::NO_CHANNEL);
    ASSERT_NE(twice, framework::ISoundChannels::NO_CHANNEL);
    EXPECT_NE(once, twice);
    // At 0.25 s the single play of 0.2 s is over, while the double one lasts until 0.4 s and ends
    // within the next pump, at 0.45 s.
    engine::AudioEngine::instance().pump(0.25);
    EXPECT_EQ(ended, std::vector<framework::ISoundChannels::Handle>{once});
    engine::AudioEngine::instance().pump(0.2);
    EXPECT_EQ(ended, (std::vector<framework::ISoundChannels::Handle>{once, twice}));
}

TEST_F(MixerChannelsTest, AStoppedPlaybackNeverReportsAnEndAndHandlesAreNotReused) {
    auto channels = std::make_shared<framework::MixerChannels>();
    std::vector<framework::ISoundChannels::Handle> ended;
    channels->setEndHandler([&ended](framework::ISoundChannels::Handle h) { ended.push_back(h); });
    const auto sound = makeSound(0.1);
    const auto first = channels->play(framework::SoundRef(sound), 1, 1, 0);
    channels->stop(first);
    const auto second = channels->play(framework::SoundRef(sound), 1, 1, 0);  // may reuse the mixer channel
    EXPECT_NE(first, second);
    // The pump outlasts both sounds, so an end for the stopped handle would show up in the list.
    engine::AudioEngine::instance().pump(0.2);
    EXPECT_EQ(ended, std::vector<framework::ISoundChannels::Handle>{second});
}

TEST_F(MixerChannelsTest, OnlyEngineSoundsPlay) {
    framework::MixerChannels channels;
    // A SoundRef can hold any shared pointer, so play has to refuse a foreign type as well as an
    // empty reference.
    EXPECT_EQ(channels.play(framework::SoundRef(std::make_shared<int>(3)), 1, 1, 0),
              framework::ISoundChannels::NO_CHANNEL);
    EXPECT_EQ(channels.play(framework::SoundRef(), 1, 1, 0), framework::ISoundChannels::NO_CHANNEL);
}

TEST_F(MixerChannelsTest, TheSoundEngineForgetsASoundThatEnded) {
    framework::SoundEngine::destroyInstance();
    auto& se = framework::SoundEngine::instance();
    se.setChannels(std::make_shared<framework::MixerChannels>());
    se.registerSound("beep", framework::SoundRef(makeSound(0.1)));
    const int id = se.playSound("beep", 1, 3);
    EXPECT_TRUE(se.soundIsPlaying(id));
    // Three plays of 0.1 s last 0.3 s: still running at 0.25 s, gone at 0.35 s.
    engine::AudioEngine::instance().pump(0.25);
    EXPECT_TRUE(se.soundIsPlaying(id));
    engine::AudioEngine::instance().pump(0.1);
    EXPECT_FALSE(se.soundIsPlaying(id));
    framework::SoundEngine::destroyInstance();
}

// The game's musics stream on the mixer's music channel; the sound engine's rules hold for them: a
// second music cross-fades over the first, the same one keeps playing, muting keeps them running.
TEST_F(MixerChannelsTest, StreamedMusicsFollowTheSoundEnginesCrossFadeAndMute) {
    const std::string dir = std::string(MUNDORA_BUILD_DIR) + "/audio/";
    std::string error;
    auto title = engine::Sound::load(dir + "title/title_music.ogg", &error);
    auto map = engine::Sound::load(dir + "worldmap/worldmap_music.ogg", &error);
    if (!title || !map) GTEST_SKIP() << "the musics are not built: " << error;
    ASSERT_TRUE(title->streamed());
    ASSERT_TRUE(map->streamed());
    framework::SoundEngine::destroyInstance();
    auto& se = framework::SoundEngine::instance();
    se.setChannels(std::make_shared<framework::MixerChannels>());
    se.registerSound("title", framework::SoundRef(title));
    se.registerSound("map", framework::SoundRef(map));
    se.playMusic("title", 0.5);
    const int first = se.musicId();
    ASSERT_NE(first, -1);
    se.playMusic("title", 0.5);
    EXPECT_EQ(se.musicId(), first) << "the same music goes on";
    se.playMusic("map", 0.4);
    const int second = se.musicId();
    ASSERT_NE(second, first);
    // Halfway through the one-second fade the old music is at 0.5 * 0.5 = 0.25 and the new one at
    // 0.4 * 0.5 = 0.2.
    se.advanceTime(0.5);
    EXPECT_TRUE(se.soundIsPlaying(first)) << "both play during the cross-fade";
    EXPECT_NEAR(se.channelVolume(first), 0.25, 1e-6);
    EXPECT_NEAR(se.channelVolume(second), 0.2, 1e-6);
    se.advanceTime(0.6);
    EXPECT_FALSE(se.soundIsPlaying(first)) << "the old music stops at the end of its fade";
    EXPECT_NEAR(se.channelVolume(second), 0.4, 1e-6);
    se.muteEngine();
    EXPECT_EQ(se.channelVolume(second), 0.0);
    // A minute of playback under mute shows that the mute changes the volume and does not halt the
    // channel.
    engine::AudioEngine::instance().pump(60);
    EXPECT_TRUE(se.soundIsPlaying(second)) << "a music loops on, muted or not";
    se.unmuteEngine();
    EXPECT_NEAR(se.channelVolume(second), 0.4, 1e-6);
    framework::SoundEngine::destroyInstance();
    EXPECT_EQ(engine::AudioEngine::instance().playingCount(), 0) << "the engine's end stops its music";
}

}  // namespace
