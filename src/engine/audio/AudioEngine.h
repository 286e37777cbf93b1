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

/// The mixer back end: 32 channels on SDL_mixer. A channel that ends by itself is reported through
/// its play's end callback, on the UI thread, from pump(), in the order the channels ended.
/// With virtual time (the headless host) a play ends when the clock given to pump() has run the
/// sound's real length times its count, whatever the audio device does.
class AudioEngine {
public:
    static constexpr int CHANNELS = 32;
    static constexpr int NO_CHANNEL = -1;

    /// The process's engine, opened on first use (falls back to the dummy driver when no device opens).
    static AudioEngine& instance();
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
    /// Name of the SDL audio driver in use ("dummy" headless).
    const std::string& driver() const { return _driver; }

private:
    AudioEngine();
    struct Channel {
        std::shared_ptr<Sound> sound;
        std::function<void(int)> onEnd;
        unsigned generation = 0;  // 0: free
        double endTime = 0;       // on the virtual clock
    };
    struct Finished {
        int channel;
        unsigned generation;
    };
    static void _onMixerChannelDone(int channel);
    void _halt(int channel);

    std::array<Channel, CHANNELS> _channels;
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

    // Shared with the mixer's thread.
    mutable std::mutex _mutex;
    std::array<unsigned, CHANNELS> _mixerGeneration{};
    std::vector<Finished> _finished;
};

}  // namespace engine
