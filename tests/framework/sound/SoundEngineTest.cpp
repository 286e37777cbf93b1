/*
 * Runs SoundEngine on fake channels, which record the sound, volume, pan and play count they are
 * given and can be told to refuse or to finish a playback. The fixture rebuilds the engine
 * singleton, hands it the fake and registers three tags, so every test starts with no playbacks
 * and with ids counting from 1. An engine id and a channel handle are different numbers:
 * playingSounds maps the first to the second, and channelOf follows that link. Fades move when a
 * test calls advanceTime.
 */
#include "FakeChannels.h"

#include "framework/sound/SoundEngine.h"

#include "engine/core/Log.h"
#include "engine/core/Rng.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using framework::SoundEngine;
using framework::SoundRef;

namespace {

// A wrapped int is enough, because the tests just compare the reference that reached the channel
// with the one registered.
SoundRef makeSound(int n) {
    return SoundRef(std::make_shared<int>(n));
}

class SoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old engine goes first; otherwise setChannels and the registrations below would act
        // on an instance that still has the last test's tags and playbacks.
        SoundEngine::destroyInstance();
        engine::Log::clear();
        // Random numbers forced by an earlier test and not used up would decide the draws made
        // here.
        engine::Rng::clearForced();
        fake = std::make_shared<FakeChannels>();
        se().setChannels(fake);
        se().registerSound("clic", clic);
        se().registerSound("title_music", titleMusic);
        se().registerSound("worldmap_music", worldMusic);
    }
    void TearDown() override { SoundEngine::destroyInstance(); }
    static SoundEngine& se() { return SoundEngine::instance(); }
    // Works just for a playback that still has a record: at() throws once the engine has forgotten
    // the id. To look at a channel after its end, fetch the handle beforehand.
    const FakeChannels::Channel& channelOf(int id) {
        return fake->channels.at(se().playingSounds().at(id).channel);
    }

    std::shared_ptr<FakeChannels> fake;
    SoundRef clic = makeSound(1), titleMusic = makeSound(2), worldMusic = makeSound(3);
};

TEST_F(SoundEngineTest, SecondConstructionIsRefusedWithItsMessage) {
    // The refusal depends on an instance being there already, which this call makes sure of.
    se();
    try {
        SoundEngine other;
        FAIL() << "constructed a second engine";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "A SoundEngine instance is already created, get it using SoundEngine.instance");
    }
}

TEST_F(SoundEngineTest, PlaySoundStartsAChannelAndNumbersPlaybacksFromOne) {
    // After the tag come the volume, the number of plays and the pan.
    const int first = se().playSound("clic", 0.7, 3, -0.5);
    const int second = se().playSound("clic");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    const auto& ch = channelOf(first);
    EXPECT_EQ(ch.sound, clic);
    EXPECT_EQ(ch.plays, 3);
    EXPECT_DOUBLE_EQ(ch.volume, 0.7);
    EXPECT_DOUBLE_EQ(ch.pan, -0.5);
    EXPECT_TRUE(se().soundIsPlaying(first));
}

TEST_F(SoundEngineTest, NoFreeChannelGivesMinusOneAndNoRecord) {
    fake->full = true;
    EXPECT_EQ(se().playSound("clic"), -1);
    EXPECT_TRUE(se().playingSounds().empty());
    // A music that gets no channel must leave id and tag unset, or the engine would name a current
    // music that is not playing.
    se().playMusic("title_music");
    EXPECT_EQ(se().musicId(), -1);
    EXPECT_EQ(se().musicTag(), "");
}

TEST_F(SoundEngineTest, AChannelThatEndsByItselfIsForgotten) {
    const int a = se().playSound("clic");
    const int b = se().playSound("clic");
    // The fake ends one of two playbacks of the same tag, so the engine has to find the record by
    // channel handle; a search by tag could drop the wrong one.
    fake->finish(se().playingSounds().at(a).channel);
    EXPECT_FALSE(se().soundIsPlaying(a));
    EXPECT_TRUE(se().soundIsPlaying(b));
}

TEST_F(SoundEngineTest, ErrorsCarryTheirMessages) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"unregistered play", [] { se().playSound("nothing"); },
         "Sound nothing has not been registered or is null"},
        {"null sound", [] { se().registerSound("x", SoundRef()); }, "This sound is null"},
        {"unregister missing", [] { se().unregisterSound("nothing"); },
         "This sound is not registered nothing"},
        {"volume above 1", [] { se().setGlobalVolume(1.5); },
         "The global value given as argument is not valide => 1.5"},
        {"volume below 0", [] { se().setGlobalVolume(-0.25); },
         "The global value given as argument is not valide => -0.25"},
    };
    // Each call must throw a std::logic_error or a class derived from it; another exception type
    // escapes the catch and fails the test.
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
}

TEST_F(SoundEngineTest, RegisteringATagTwiceWithoutMultipleKeepsTheFirstAndLogs) {
    se().registerSound("clic", makeSound(9));
    EXPECT_TRUE(engine::Log::contains("This sound is already registered clic"));
    const int id = se().playSound("clic");
    EXPECT_EQ(channelOf(id).sound, clic);
}

TEST_F(SoundEngineTest, AMultipleTagPlaysOneOfItsSoundsByTheRandomNumber) {
    const SoundRef a = makeSound(10), b = makeSound(11), c = makeSound(12);
    se().registerSound("laugh", a, true);
    se().registerSound("laugh", b, true);
    se().registerSound("laugh", c, true);
    // The rows sit on both sides of each boundary. With three sounds the index is the whole part
    // of r * 3: 0.33 gives 0.99 and so a, 0.34 gives 1.02 and so b, 0.67 gives 2.01 and so c.
    const std::pair<double, SoundRef> cases[] = {{0.0, a},  {0.33, a}, {0.34, b},
                                                 {0.66, b}, {0.67, c}, {0.999, c}};
    for (const auto& [r, expected] : cases) {
        // The number has to be forced before playSound, which draws it.
        engine::Rng::force({r});
        const int id = se().playSound("laugh");
        EXPECT_EQ(channelOf(id).sound, expected) << "random " << r;
    }
}

TEST_F(SoundEngineTest, SameMusicKeepsPlayingWithoutRestart) {
    se().playMusic("title_music", 0.4);
    const int id = se().musicId();
    const auto before = fake->last();
    se().playMusic("title_music", 0.9, 9999);
    EXPECT_EQ(se().musicId(), id);
    // An unchanged last channel shows that the second call started nothing; its new volume of 0.9
    // is ignored as well, as the 0.4 below shows.
    EXPECT_EQ(fake->last(), before);
    EXPECT_EQ(channelOf(id).plays, SoundEngine::MUSIC_REPETITIONS);
    EXPECT_DOUBLE_EQ(channelOf(id).volume, 0.4);
    EXPECT_DOUBLE_EQ(channelOf(id).pan, 0);  // music is always centred
}

TEST_F(SoundEngineTest, SwitchingMusicCrossFadesOverOneSecond) {
    se().playMusic("title_music", 0.4);
    const int oldId = se().musicId();
    se().playMusic("worldmap_music", 0.6);
    const int newId = se().musicId();
    ASSERT_NE(oldId, newId);
    EXPECT_EQ(se().musicTag(), "worldmap_music");
    // The new music starts silent and rises while the old one falls, from 0.4 to 0.2 and from 0 to
    // 0.3 at the halfway point.
    EXPECT_DOUBLE_EQ(channelOf(newId).volume, 0);
    se().advanceTime(0.5);
    EXPECT_NEAR(channelOf(oldId).volume, 0.2, 1e-9);
    EXPECT_NEAR(channelOf(newId).volume, 0.3, 1e-9);
    // The handle is kept now because the record disappears when the fade ends, and the channel
    // itself must be seen to stop.
    const auto oldChannel = se().playingSounds().at(oldId).channel;
    se().advanceTime(0.5);
    EXPECT_FALSE(se().soundIsPlaying(oldId));
    EXPECT_FALSE(fake->running(oldChannel));
    EXPECT_NEAR(channelOf(newId).volume, 0.6, 1e-9);
    // One more second shows that nothing left over from the fade stops the new music.
    se().advanceTime(1.0);
    EXPECT_TRUE(se().soundIsPlaying(newId));
}

TEST_F(SoundEngineTest, StopMusicAtOnceOrFaded) {
    se().playMusic("title_music", 0.4);
    int id = se().musicId();
    se().stopMusic(0);
    EXPECT_FALSE(se().soundIsPlaying(id));
    EXPECT_EQ(se().musicId(), -1);

    se().playMusic("title_music", 0.4);
    id = se().musicId();
    se().stopMusic(2);
    // With a fade the engine lets go of the music id at once, although the playback goes on under
    // its own id until the volume reaches 0.
    EXPECT_EQ(se().musicId(), -1);
    se().advanceTime(1);
    EXPECT_TRUE(se().soundIsPlaying(id));
    EXPECT_NEAR(channelOf(id).volume, 0.2, 1e-9);
    se().advanceTime(1);
    EXPECT_FALSE(se().soundIsPlaying(id));
    se().stopMusic(1);  // no current music: nothing happens
}

TEST_F(SoundEngineTest, MutedSoundsRunSilentlyAndComeBackOnUnmute) {
    se().muteEngine();
    const int id = se().playSound("clic", 0.8);
    EXPECT_TRUE(se().muted());
    // The mute affects what the channel gets; the requested 0.8 is remembered and applied on
    // unmute.
    EXPECT_DOUBLE_EQ(channelOf(id).volume, 0);
    EXPECT_TRUE(se().soundIsPlaying(id));
    se().unmuteEngine();
    EXPECT_DOUBLE_EQ(channelOf(id).volume, 0.8);
}

TEST_F(SoundEngineTest, GlobalVolumeScalesPlayingAndNewSoundsKeepingPan) {
    const int id = se().playSound("clic", 0.8, 1, 0.3);
    se().setGlobalVolume(0.5);
    // The channel gets requested volume times global volume, 0.8 * 0.5 = 0.4. The pan is checked
    // too, since a volume change must not reset it.
    EXPECT_DOUBLE_EQ(channelOf(id).volume, 0.4);
    EXPECT_DOUBLE_EQ(channelOf(id).pan, 0.3);
    const int later = se().playSound("clic", 0.8);
    EXPECT_DOUBLE_EQ(channelOf(later).volume, 0.4);
    // The new volume is also taken before scaling: 0.2 * 0.5 = 0.1.
    se().changeSoundVolume(id, 0.2);
    EXPECT_DOUBLE_EQ(channelOf(id).volume, 0.1);
}

TEST_F(SoundEngineTest, FadesEndByStoppingOnlyAtZeroOrByUnregistering) {
    struct Case {
        double target;
        bool removeOnComplete;
        bool stillPlaying;
        bool stillRegistered;
    };
    // A fade to 0 stops the sound but keeps its tag, and a fade to 0.3 leaves it playing. With
    // removeOnComplete the tag is unregistered at the end, which stops the playback even at 0.3.
    const Case cases[] = {{0, false, false, true}, {0.3, false, true, true}, {0.3, true, false, false}};
    for (const auto& c : cases) {
        // A row with removeOnComplete takes the tag away, so it is put back to keep the rows
        // independent of their order.
        if (!se().hasSoundRegistered("clic")) se().registerSound("clic", clic);
        const int id = se().playSound("clic", 1);
        se().tweenVolume(id, c.target, 2, c.removeOnComplete);
        se().advanceTime(1);
        // One second of two is the midpoint between the starting volume 1 and the target: 0.5 for
        // 0, 0.65 for 0.3.
        EXPECT_NEAR(channelOf(id).volume, (1 + c.target) / 2, 1e-9);
        // This passes the end of the fade by half a second, so the final state is checked and not
        // the last step towards it.
        se().advanceTime(1.5);
        EXPECT_EQ(se().soundIsPlaying(id), c.stillPlaying) << "target " << c.target;
        EXPECT_EQ(se().hasSoundRegistered("clic"), c.stillRegistered) << "target " << c.target;
        if (c.stillPlaying) {
            EXPECT_NEAR(channelOf(id).volume, c.target, 1e-9);
        }
        se().stopAllSound();
    }
    se().tweenVolume(999, 0, 1);  // not playing: nothing happens
    se().advanceTime(2);
}

TEST_F(SoundEngineTest, UnregisterStopsThatTagsSoundsOnly) {
    const int a = se().playSound("clic");
    const int b = se().playSound("clic");
    // A playback of another tag, to show that the stop goes by tag.
    const int m = se().playSound("title_music");
    se().unregisterSound("clic");
    EXPECT_FALSE(se().soundIsPlaying(a));
    EXPECT_FALSE(se().soundIsPlaying(b));
    EXPECT_TRUE(se().soundIsPlaying(m));
    EXPECT_FALSE(se().hasSoundRegistered("clic"));
}

TEST_F(SoundEngineTest, StopAllStopsTheMusicTooAndPurgeStartsAfresh) {
    se().playMusic("title_music");
    se().playSound("clic");
    se().stopAllSound();
    EXPECT_TRUE(se().playingSounds().empty());
    EXPECT_EQ(se().musicId(), -1);
    for (const auto& [h, ch] : fake->channels) EXPECT_TRUE(ch.stopped);

    se().playSound("clic");
    se().purge();
    EXPECT_FALSE(se().hasSoundRegistered("clic"));
    EXPECT_TRUE(se().playingSounds().empty());
    // After purge the tag has to be registered again, but playback works without another
    // setChannels, and the ids restart at 1.
    se().registerSound("clic", clic);
    EXPECT_EQ(se().playSound("clic"), 1);
}

}  // namespace
