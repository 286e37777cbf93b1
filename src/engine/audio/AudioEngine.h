#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"

namespace engine {

class Runtime;
class Sound;

/// How one play starts.
struct PlayOptions {
    int times = 1;     ///< plays in a row from the start (at least 1)
    float volume = 1;  ///< 0..1
    float pan = 0;     ///< -1 left .. 1 right
};

/// The mixer back end: 32 channels on SDL_mixer for decoded sounds, and MUSIC_VOICES streams mixed
/// on SDL_mixer's music channel for streamed ones (Sound::streamed(): the musics, decoded as they
/// play, several at once during a cross-fade). Both kinds answer to the same channel calls: a play
/// returns a channel number (0..CHANNELS-1 for decoded sounds, CHANNELS and up for streams). A
/// channel that ends by itself is reported through its play's end callback, on the UI thread, from
/// pump(), in the order the channels ended. With virtual time (the headless host) a play ends when
/// the clock given to pump() has run the sound's real length times its count, whatever the audio
/// device does.
class AudioEngine {
public:
    static constexpr int CHANNELS = 32;
    /// Streams playing at once on the music channel.
    static constexpr int MUSIC_VOICES = 4;
    static constexpr int NO_CHANNEL = -1;

    /// The process's engine, opened on first use (falls back to the dummy driver when no device
    /// opens). Waits for an opening begun by openInBackground().
    static AudioEngine& instance();
    /// Begins opening the engine on a thread of its own, so that probing the audio devices delays
    /// no frame; instance() then waits for it (a worker decoding sounds, at the latest). Does
    /// nothing when the engine is open or opening.
    /// With a runtime, the engine attaches to it (attach()) on the UI thread at the first frame it is
    /// open.
    static void openInBackground(Runtime* attachTo = nullptr);
    /// Whether the engine is open (not opening).
    static bool isOpen();
    /// Closes the mixer; instance() opens it again.
    static void shutdown();

    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// Starts `sound` on a free channel. Returns the channel, or NO_CHANNEL when all are busy (or the
    /// sound is null). `onEnd` runs once, from pump(), when the channel ends by itself (not after stop).
    int play(const std::shared_ptr<Sound>& sound, PlayOptions options = {},
             std::function<void(int channel)> onEnd = {});
    void setVolume(int channel, float volume);
    void setPan(int channel, float pan);
    /// Stops the channel at once; its end callback is dropped.
    void stop(int channel);
    void stopAll();
    bool isPlaying(int channel) const;
    int playingCount() const;

    /// Delivers the ends of channels. `elapsed` (seconds) advances the virtual clock when virtual
    /// time is on and is ignored otherwise. Called once per frame by the frame loop.
    void pump(double elapsed = 0);
    /// Virtual time: the headless host turns it on so ends follow its fixed-step clock.
    void setVirtualTime(bool on);
    bool virtualTime() const { return _virtualTime; }
    /// Pumps from the runtime's frame tasks (after timers, before the clocks), with the runtime's time
    /// (virtual in headless runs), instead of the caller pumping. Use one or the other: pumping twice
    /// a frame runs virtual time twice as fast.
    void attach(Runtime& runtime);
    /// attach() to the current runtime now and again whenever a new runtime is current at a play()
    /// (hosts that create a runtime per run, as tests do).
    void followRuntime();
    /// Name of the SDL audio driver in use ("dummy" headless or when no device opens; "" without a
    /// mixer at all).
    const std::string& driver() const { return _driver; }
    /// Whether a Vorbis stream of that rate and channel count can play on the music channel.
    bool canStream(int frequency, int channels) const;

private:
    AudioEngine();
    struct Voice;
    struct Channel {
        std::shared_ptr<Sound> sound;
        std::function<void(int)> onEnd;
        unsigned generation = 0;  // 0: free
        double endTime = 0;       // on the virtual clock
        float volume = 1;         // of a stream (the mixer keeps the channels' own)
        float pan = 0;
    };
    struct Finished {
        int channel;
        unsigned generation;
    };
    static constexpr int SLOTS = CHANNELS + MUSIC_VOICES;
    static void _onMixerChannelDone(int channel);
    static void _mixMusic(void* self, unsigned char* stream, int len);
    void _mixVoices(unsigned char* stream, int len);
    int _playStream(const std::shared_ptr<Sound>& sound, int times, float volume, float pan);
    void _halt(int channel);

    std::array<Channel, SLOTS> _channels;
    unsigned _nextGeneration = 1;
    void _attachToCurrentRuntime();
    bool _virtualTime = false;
    bool _followRuntime = false;
    Runtime* _runtime = nullptr;
    int _frameTask = 0;
    std::weak_ptr<char> _taskAlive;  // expires with the frame task (and with the runtime that holds it)
    Lifetime _lifetime;
    double _runtimeMs = 0;
    double _now = 0;
    std::string _driver;

    int _frequency = 0;
    int _outputChannels = 0;
    bool _musicHooked = false;

    // Shared with the mixer's thread. Lock order: _voiceMutex (held by the mixer while it mixes the
    // streams) before _mutex.
    mutable std::mutex _mutex;
    std::array<unsigned, SLOTS> _mixerGeneration{};
    std::vector<Finished> _finished;
    std::mutex _voiceMutex;
    std::array<std::unique_ptr<Voice>, MUSIC_VOICES> _voices;
    std::vector<short> _decodeBuffer;
};

}  // namespace engine
