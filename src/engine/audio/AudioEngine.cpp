/*
 * Plays sounds over SDL_mixer on two paths: decoded chunks on its effect channels, and Ogg Vorbis
 * streams that _mixVoices decodes and sums inside the music hook. play() claims a slot and stamps
 * it with a generation number; when the play ends, the mixer's side queues that number, and pump()
 * matches it against the slot, frees the slot and runs the callback. _channels is the caller's
 * view and has no lock, while _mixerGeneration, _finished and _voices are shared with the mixer
 * under _mutex and _voiceMutex. The single instance opens on demand or on a background thread.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <thread>

#include "engine/audio/Sound.h"
#include "engine/audio/VorbisMemory.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceCounters.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

constexpr int FREQUENCY = 44100;
constexpr int OUTPUT_CHANNELS = 2;
// In sample frames: 1024 at 44100 Hz is about 23 ms of sound per mixer callback.
constexpr int CHUNK_SIZE = 1024;

// Guards g_instance, g_opener and g_opening; g_opened is signalled once g_opening has gone back to
// false.
std::mutex g_instanceMutex;
std::condition_variable g_opened;
std::unique_ptr<AudioEngine> g_instance;
// The thread opening the engine (openInBackground), joined by instance() and shutdown(), or at the
// process's exit when neither came.
std::jthread g_opener;
bool g_opening = false;
// The frame task waiting to attach the engine to a runtime once it is open.
Lifetime g_pendingAttach;
// Read by the mixer thread's callback; set while the mixer is open.
AudioEngine* g_callbackTarget = nullptr;

// Maps 0..1 to the mixer's integer scale, clamping first: 0.5 gives 64 of MIX_MAX_VOLUME's 128.
int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Left and right gains of a pan, as Mix_SetPanning takes them (255: full).
std::pair<Uint8, Uint8> panGains(float pan) {
    // Panning only lowers the far side and never boosts the near one: 0 gives 255 and 255, 0.5
    // gives 128 and 255, -1 gives 255 and 0.
    pan = std::clamp(pan, -1.0f, 1.0f);
    return {static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan))),
            static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)))};
}

void applyPan(int channel, float pan) {
    const auto [left, right] = panGains(pan);
    Mix_SetPanning(channel, left, right);
}

// Asks for signed 16-bit stereo because _mixVoices writes Sint16 pairs straight into the mixer's
// buffer.
bool openDevice() {
    return Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, OUTPUT_CHANNELS, CHUNK_SIZE) == 0;
}

// SDL's audio on its dummy driver: silent, but every sound loads, plays and ends in time.
bool startDummyAudio() {
    // A running subsystem keeps the driver it started with, so it has to go down before the hint
    // can take effect.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The hint outranks an SDL_AUDIODRIVER in the environment naming the driver that just failed;
    // it is reset once the subsystem is up, so a later opening tries the devices again.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return up;
}

bool openMixer() {
    if (openDevice()) return true;
    Log::warning(std::string("Audio: cannot open the audio device (") + Mix_GetError() +
                 "); using the dummy driver");
    // Mix_OpenAudio starts the audio subsystem itself when it is down, on the default driver again:
    // the dummy driver must be the subsystem's before the mixer opens.
    return startDummyAudio() && openDevice();
}

}  // namespace

/// One stream on the music channel: a Vorbis decoder over a streamed sound's bytes.
struct AudioEngine::Voice {
    // Must stay declared before decoder: members are built in this order and destroyed in reverse,
    // so the bytes exist before the decoder opens and outlive it.
    std::shared_ptr<Sound> sound;  // keeps the bytes the decoder reads
    VorbisMemory decoder;
    // Counts the current play too: with 3, the first two ends rewind (leaving 2, then 1) and the
    // third reaches 0 and stops.
    int playsLeft;
    float left, right;  // gains, 0..1, volume and pan together
    unsigned generation;
    bool ended = false;

    Voice(std::shared_ptr<Sound> s, int plays, unsigned gen)
        : sound(std::move(s)),
          decoder(sound->oggBytes()),
          playsLeft(plays),
          left(1),
          right(1),
          generation(gen) {}
};

AudioEngine& AudioEngine::instance() {
    std::unique_lock lock(g_instanceMutex);
    // The wait releases the mutex, which lets the opening thread take it to publish the engine.
    g_opened.wait(lock, [] { return !g_opening; });
    // Joining with the mutex held cannot deadlock, since the thread takes it only once, before
    // g_opening turns false.
    if (g_opener.joinable()) g_opener.join();  // done: it only has its exit left
    if (!g_instance) g_instance.reset(new AudioEngine());
    return *g_instance;
}

void AudioEngine::openInBackground(Runtime* attachTo) {
    if (attachTo) {
        g_pendingAttach.end();
        // The task has to remove itself, but its id is known only after addFrameTask returns; the
        // shared int carries the id into the closure.
        auto task = std::make_shared<int>(0);
        *task = attachTo->addFrameTask(
            [attachTo, task] {
                // Until the engine is open the task just returns and tries again next frame, so
                // the instance() call below does not hold up a frame waiting for the devices.
                if (!isOpen()) return;
                attachTo->removeFrameTask(*task);
                instance().attach(*attachTo);
            },
            g_pendingAttach.token());
    }
    std::lock_guard lock(g_instanceMutex);
    if (g_instance || g_opening) return;
    if (g_opener.joinable()) g_opener.join();
    g_opening = true;
    g_opener = std::jthread([] {
        // Built without the mutex, so isOpen() can answer at once while the devices are being
        // probed; the lock is taken only to publish the result.
        std::unique_ptr<AudioEngine> engine(new AudioEngine());
        {
            std::lock_guard done(g_instanceMutex);
            g_instance = std::move(engine);
            g_opening = false;
        }
        g_opened.notify_all();
        SDL_TLSCleanup();  // SDL's per-thread error text
    });
}

bool AudioEngine::isOpen() {
    std::lock_guard lock(g_instanceMutex);
    return g_instance && !g_opening;
}

void AudioEngine::shutdown() {
    g_pendingAttach.end();
    std::unique_lock lock(g_instanceMutex);
    g_opened.wait(lock, [] { return !g_opening; });
    if (g_opener.joinable()) g_opener.join();
    g_instance.reset();
}

AudioEngine::AudioEngine() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("Audio: ") + SDL_GetError() + "; using the dummy driver");
        startDummyAudio();
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (!openMixer()) {
        Log::error(std::string("Audio: no mixer (") + Mix_GetError() + "); sounds stay silent");
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver ? driver : "";
    Uint16 format = 0;
    // Streams are mixed as Sint16, so with no open mixer or another sample format the rate becomes
    // 0. That leaves the music hook uninstalled and makes canStream() refuse, while decoded sounds
    // are unaffected.
    if (!Mix_QuerySpec(&_frequency, &format, &_outputChannels) || format != AUDIO_S16SYS) {
        _frequency = 0;
        _outputChannels = 0;
    }
    Mix_AllocateChannels(CHANNELS);
    // Set before the callback is registered, because _onMixerChannelDone finds the engine only
    // through this pointer.
    g_callbackTarget = this;
    Mix_ChannelFinished(&AudioEngine::_onMixerChannelDone);
    if (_frequency > 0) {
        Mix_HookMusic(&AudioEngine::_mixMusic, this);
        _musicHooked = true;
    }
    ResourceCounters::setAudioDriver(_driver);
}

AudioEngine::~AudioEngine() {
    // The frame task made by attach() captures this, so its lifetime ends before anything it uses
    // is torn down.
    _lifetime.end();
    // Both callbacks are unhooked before the channels halt and the voices go: the halts then queue
    // no ends, and the mixer no longer reaches for a voice.
    if (_musicHooked) Mix_HookMusic(nullptr, nullptr);
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    g_callbackTarget = nullptr;
    {
        std::lock_guard lock(_voiceMutex);
        for (auto& v : _voices) v.reset();
    }
    // Releasing a slot may destroy the last reference to a sound, whose destructor calls
    // Mix_FreeChunk, so this comes before the mixer closes.
    for (auto& c : _channels) c = Channel{};
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ResourceCounters::setAudioDriver(std::nullopt);
}

// The rate must match exactly because _mixVoices does not resample. Mono is accepted, as it is
// copied to both sides, but the output has to be stereo.
bool AudioEngine::canStream(int frequency, int channels) const {
    return _musicHooked && frequency == _frequency && channels >= 1 && channels <= 2 && _outputChannels == 2;
}

void AudioEngine::_mixMusic(void* self, unsigned char* stream, int len) {
    static_cast<AudioEngine*>(self)->_mixVoices(stream, len);
}

void AudioEngine::_mixVoices(unsigned char* stream, int len) {
    // The mixer's thread: stream is len bytes of 16-bit stereo, silence so far (the music channel
    // is mixed first); the effects are mixed over it afterwards.
    auto* out = reinterpret_cast<Sint16*>(stream);
    // A stereo frame takes 4 bytes, so a 4096-byte buffer holds 1024 frames.
    const int frames = len / static_cast<int>(2 * sizeof(Sint16));
    std::lock_guard lock(_voiceMutex);
    for (int v = 0; v < MUSIC_VOICES; ++v) {
        Voice* voice = _voices[v].get();
        if (!voice || voice->ended) continue;
        const int channels = voice->sound->streamChannels();
        _decodeBuffer.resize(static_cast<std::size_t>(frames) * channels);
        int have = 0;  // frames decoded into the buffer
        // One read may return less than was asked, and a play may end in mid-buffer, so reading
        // goes on until the buffer is full or the voice ends. A rewind continues at the same
        // position, which leaves no gap between plays.
        while (have < frames) {
            char* at =
                reinterpret_cast<char*>(_decodeBuffer.data() + static_cast<std::size_t>(have) * channels);
            const int want = (frames - have) * channels * static_cast<int>(sizeof(short));
            const long got = voice->decoder.read(at, want);
            if (got > 0) {
                have += static_cast<int>(got / (channels * static_cast<long>(sizeof(short))));
                continue;
            }
            // The end of a play (or a file damaged there): the next play, seamlessly, or the end.
            if (got == 0 && --voice->playsLeft > 0 && voice->decoder.rewind()) continue;
            // The voice is only marked here; pump() or a later play on the slot frees it, which
            // keeps the decoder's destruction off the mixer's thread.
            voice->ended = true;
            std::lock_guard done(_mutex);
            const int slot = CHANNELS + v;
            // A mismatch means the play was halted meanwhile, so its end is not reported. Clearing
            // the number makes sure that one play queues at most one end.
            if (_mixerGeneration[slot] == voice->generation) {
                _mixerGeneration[slot] = 0;
                _finished.push_back({slot, voice->generation});
            }
            break;
        }
        // Only the decoded frames are added; after an end the rest of the buffer keeps what it
        // had.
        for (int i = 0; i < have; ++i) {
            const float l = _decodeBuffer[static_cast<std::size_t>(i) * channels];
            const float r = channels == 2 ? _decodeBuffer[static_cast<std::size_t>(i) * 2 + 1] : l;
            // Voices add up in the same buffer, so each sum is clamped to the 16-bit range: 30000
            // + 10000 becomes 32767 instead of wrapping to a negative sample.
            const auto mixed = [](Sint16 base, float add) {
                return static_cast<Sint16>(std::clamp(base + add, -32768.0f, 32767.0f));
            };
            out[2 * i] = mixed(out[2 * i], l * voice->left);
            out[2 * i + 1] = mixed(out[2 * i + 1], r * voice->right);
        }
    }
}

int AudioEngine::_playStream(const std::shared_ptr<Sound>& sound, int times, float volume, float pan) {
    int slot = NO_CHANNEL;
    for (int i = CHANNELS; i < SLOTS; ++i) {
        // A stream that has run out still holds its slot until pump() handles its end, so the slot
        // cannot be reused before the callback is delivered.
        if (_channels[i].generation == 0) {
            slot = i;
            break;
        }
    }
    if (slot == NO_CHANNEL) return NO_CHANNEL;
    const unsigned generation = _nextGeneration++;
    // 0 marks a free slot, so the counter skips it when it wraps.
    if (_nextGeneration == 0) _nextGeneration = 1;
    // The decoder opens here, on this thread; the mixer only reads from it.
    auto voice = std::make_unique<Voice>(sound, times, generation);
    if (!voice->decoder.ok()) {
        Log::warning("Audio: cannot play a streamed sound: not Ogg Vorbis");
        return NO_CHANNEL;
    }
    const auto [left, right] = panGains(pan);
    const float gain = std::clamp(volume, 0.0f, 1.0f);
    // Volume and pan merge into one factor per side: volume 0.5 with pan 0.5 gives 0.5 * 128 /
    // 255, about 0.25, on the left and 0.5 on the right.
    voice->left = gain * left / 255.0f;
    voice->right = gain * right / 255.0f;
    {
        std::lock_guard lock(_mutex);
        // Recorded before the voice is installed: the mixer may run it to its end right away and
        // reports that end only if the number is already here.
        _mixerGeneration[slot] = generation;
    }
    // Declared outside the locked block, so a replaced voice is destroyed after the mixer's lock
    // is released.
    std::unique_ptr<Voice> old;
    {
        std::lock_guard lock(_voiceMutex);
        old = std::move(_voices[slot - CHANNELS]);
        _voices[slot - CHANNELS] = std::move(voice);
    }
    return slot;
}

// Called by SDL_mixer when an effect channel ends or is halted. It only queues the end for pump(),
// so user callbacks do not run here; a generation of 0 means _halt() came first and nothing is
// queued.
void AudioEngine::_onMixerChannelDone(int channel) {
    AudioEngine* self = g_callbackTarget;
    if (!self || channel < 0 || channel >= CHANNELS) return;
    std::lock_guard lock(self->_mutex);
    unsigned generation = self->_mixerGeneration[channel];
    self->_mixerGeneration[channel] = 0;
    if (generation != 0) self->_finished.push_back({channel, generation});
}

void AudioEngine::_attachToCurrentRuntime() {
    Runtime* runtime = Runtime::current();
    // Comparing addresses is not enough, as a new runtime may sit where a destroyed one was; the
    // expired task tells them apart.
    if (runtime && (runtime != _runtime || _taskAlive.expired())) attach(*runtime);
}

void AudioEngine::followRuntime() {
    _followRuntime = true;
    _attachToCurrentRuntime();
}

void AudioEngine::attach(Runtime& runtime) {
    // Attaching again to the same runtime replaces the task, since two of them would pump twice a
    // frame.
    if (_runtime == &runtime && !_taskAlive.expired()) runtime.removeFrameTask(_frameTask);
    _runtime = &runtime;
    _runtimeMs = runtime.millisecondsSinceStart();
    setVirtualTime(runtime.virtualTime());
    // After this function returns, the closure's copy is the only strong reference, so _taskAlive
    // expires when the runtime drops the task.
    auto alive = std::make_shared<char>(0);
    _taskAlive = alive;
    _frameTask = runtime.addFrameTask(
        [this, &runtime, alive] {
            const double now = runtime.millisecondsSinceStart();
            // Milliseconds become seconds, 16 giving 0.016, and a clock that steps back counts as
            // no time.
            const double elapsed = std::max(0.0, now - _runtimeMs) / 1000.0;
            _runtimeMs = now;
            pump(elapsed);
        },
        _lifetime.token());
}

int AudioEngine::play(const std::shared_ptr<Sound>& sound, PlayOptions options,
                      std::function<void(int)> onEnd) {
    if (_followRuntime) _attachToCurrentRuntime();
    if (sound && sound->streamed()) {
        const int times = std::max(1, options.times);
        const int slot = _playStream(sound, times, options.volume, options.pan);
        if (slot == NO_CHANNEL) return NO_CHANNEL;
        auto& c = _channels[slot];
        c.sound = sound;
        c.onEnd = std::move(onEnd);
        {
            std::lock_guard lock(_mutex);
            c.generation = _mixerGeneration[slot];
        }
        // Used only under virtual time: three plays of a 10 s sound started at 5 are due at 35.
        c.endTime = _now + sound->duration() * times;
        // Kept because a voice stores only the combined gains; setVolume() and setPan() each need
        // the other value to work them out again.
        c.volume = std::clamp(options.volume, 0.0f, 1.0f);
        c.pan = std::clamp(options.pan, -1.0f, 1.0f);
        return slot;
    }
    if (!sound || !sound->chunk()) return NO_CHANNEL;
    int channel = NO_CHANNEL;
    for (int i = 0; i < CHANNELS; ++i) {
        if (_channels[i].generation == 0) {
            channel = i;
            break;
        }
    }
    if (channel == NO_CHANNEL) return NO_CHANNEL;

    unsigned generation = _nextGeneration++;
    if (_nextGeneration == 0) _nextGeneration = 1;
    {
        std::lock_guard lock(_mutex);
        // Set before the start, as a very short sound could end on the mixer's thread first. The
        // lock is released before the mixer is called, because the end callback takes _mutex too.
        _mixerGeneration[channel] = generation;
    }
    const int times = std::max(1, options.times);
    // Volume and pan go in before the start, so the first samples are already mixed with them.
    Mix_Volume(channel, mixVolume(options.volume));
    applyPan(channel, options.pan);
    // The mixer counts repeats after the first play, so 3 times is passed as 2 and a single play
    // as 0.
    if (Mix_PlayChannel(channel, sound->chunk(), times - 1) < 0) {
        std::lock_guard lock(_mutex);
        _mixerGeneration[channel] = 0;
        Log::warning(std::string("Audio: cannot play a sound: ") + Mix_GetError());
        return NO_CHANNEL;
    }
    auto& c = _channels[channel];
    c.sound = sound;
    c.onEnd = std::move(onEnd);
    c.generation = generation;
    c.endTime = _now + sound->duration() * times;
    return channel;
}

void AudioEngine::setVolume(int channel, float volume) {
    if (channel >= 0 && channel < CHANNELS) Mix_Volume(channel, mixVolume(volume));
    if (channel >= CHANNELS && channel < SLOTS) {
        _channels[channel].volume = std::clamp(volume, 0.0f, 1.0f);
        // Recomputes both gains from the volume just stored and the unchanged pan.
        setPan(channel, _channels[channel].pan);
    }
}

void AudioEngine::setPan(int channel, float pan) {
    if (channel >= 0 && channel < CHANNELS) applyPan(channel, pan);
    if (channel >= CHANNELS && channel < SLOTS) {
        auto& c = _channels[channel];
        c.pan = std::clamp(pan, -1.0f, 1.0f);
        const auto [left, right] = panGains(c.pan);
        std::lock_guard lock(_voiceMutex);
        // The generation check keeps the change away from a voice that belongs to another play.
        if (auto& voice = _voices[channel - CHANNELS]; voice && voice->generation == c.generation) {
            voice->left = c.volume * left / 255.0f;
            voice->right = c.volume * right / 255.0f;
        }
    }
}

void AudioEngine::_halt(int channel) {
    {
        // The lock must end before Mix_HaltChannel: the halt calls _onMixerChannelDone, which
        // locks the same non-recursive mutex.
        std::lock_guard lock(_mutex);
        _mixerGeneration[channel] = 0;  // the callback this halt triggers is not an end by itself
    }
    if (channel < CHANNELS) {
        Mix_HaltChannel(channel);
        return;
    }
    std::unique_ptr<Voice> stopped;  // freed outside the mixer's lock
    std::lock_guard lock(_voiceMutex);
    stopped = std::move(_voices[channel - CHANNELS]);
}

void AudioEngine::stop(int channel) {
    if (channel < 0 || channel >= SLOTS || _channels[channel].generation == 0) return;
    _halt(channel);
    // Clearing the slot drops the callback and also voids an end already queued, since pump() will
    // find another generation there.
    _channels[channel] = Channel{};
}

void AudioEngine::stopAll() {
    for (int i = 0; i < SLOTS; ++i) stop(i);
}

bool AudioEngine::isPlaying(int channel) const {
    // Stays true after the sound has run out, until pump() delivers the end.
    return channel >= 0 && channel < SLOTS && _channels[channel].generation != 0;
}

int AudioEngine::playingCount() const {
    return static_cast<int>(std::count_if(_channels.begin(), _channels.end(),
                                          [](const Channel& c) { return c.generation != 0; }));
}

void AudioEngine::setVirtualTime(bool on) {
    // attach() calls this each time; returning early keeps a repeated attach from restarting the
    // deadlines of running plays.
    if (on == _virtualTime) return;
    _virtualTime = on;
    // Plays already running count their whole length from now on the new clock.
    for (auto& c : _channels) {
        if (c.generation != 0 && c.sound) c.endTime = _now + c.sound->duration();
    }
}

void AudioEngine::pump(double elapsed) {
    std::vector<Finished> ended;
    {
        std::lock_guard lock(_mutex);
        // Taking the whole queue at once lets the callbacks below run without _mutex, so they can
        // call play() or stop().
        ended.swap(_finished);
    }
    if (_virtualTime) {
        // The device's own ends do not count: the virtual clock decides.
        ended.clear();
        _now += std::max(0.0, elapsed);
        std::vector<std::pair<double, Finished>> due;
        for (int i = 0; i < SLOTS; ++i) {
            const auto& c = _channels[i];
            if (c.generation != 0 && c.endTime <= _now) due.push_back({c.endTime, {i, c.generation}});
        }
        // Several plays may fall due in one step, so they are sorted by deadline: ends at 1.5 and
        // 2.0 are delivered in that order whatever their channels. Equal deadlines go by
        // generation, the order of starting.
        std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.generation < b.second.generation;
        });
        for (auto& d : due) {
            // Stops the device's side only; the slot keeps its generation, so the entry still
            // passes the check below.
            _halt(d.second.channel);
            ended.push_back(d.second);
        }
    }
    for (const auto& f : ended) {
        auto& c = _channels[f.channel];
        if (c.generation != f.generation) continue;  // stopped or reused since
        if (f.channel >= CHANNELS) {
            std::unique_ptr<Voice> done;  // its decoder goes, outside the mixer's lock
            std::lock_guard lock(_voiceMutex);
            if (auto& voice = _voices[f.channel - CHANNELS]; voice && voice->generation == f.generation)
                done = std::move(voice);
        }
        // The callback is moved out and the slot freed before the call, so that onEnd can start a
        // new sound on this very channel without it being wiped afterwards.
        auto onEnd = std::move(c.onEnd);
        c = Channel{};
        if (onEnd) onEnd(f.channel);
    }
}

}  // namespace engine
