#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

constexpr int FREQUENCY = 44100;
constexpr int OUTPUT_CHANNELS = 2;
constexpr int CHUNK_SIZE = 1024;

std::mutex g_instanceMutex;
std::unique_ptr<AudioEngine> g_instance;
// Read by the mixer thread's callback; set while the mixer is open.
AudioEngine* g_callbackTarget = nullptr;

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void applyPan(int channel, float pan) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
}

bool openMixer() {
    if (Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, OUTPUT_CHANNELS, CHUNK_SIZE) == 0) return true;
    Log::warning(std::string("Audio: cannot open the audio device (") + Mix_GetError() +
                 "); using the dummy driver");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_AudioInit("dummy") != 0) return false;
    return Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, OUTPUT_CHANNELS, CHUNK_SIZE) == 0;
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) g_instance.reset(new AudioEngine());
    return *g_instance;
}

void AudioEngine::shutdown() {
    std::lock_guard lock(g_instanceMutex);
    g_instance.reset();
}

AudioEngine::AudioEngine() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("Audio: ") + SDL_GetError() + "; using the dummy driver");
        SDL_AudioInit("dummy");
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (!openMixer()) {
        Log::error(std::string("Audio: no mixer (") + Mix_GetError() + "); sounds stay silent");
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver ? driver : "";
    Mix_AllocateChannels(CHANNELS);
    g_callbackTarget = this;
    Mix_ChannelFinished(&AudioEngine::_onMixerChannelDone);
}

AudioEngine::~AudioEngine() {
    _lifetime.end();
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    g_callbackTarget = nullptr;
    for (auto& c : _channels) c = Channel{};
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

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
    if (runtime && (runtime != _runtime || _taskAlive.expired())) attach(*runtime);
}

void AudioEngine::followRuntime() {
    _followRuntime = true;
    _attachToCurrentRuntime();
}

void AudioEngine::attach(Runtime& runtime) {
    if (_runtime == &runtime && !_taskAlive.expired()) runtime.removeFrameTask(_frameTask);
    _runtime = &runtime;
    _runtimeMs = runtime.millisecondsSinceStart();
    setVirtualTime(runtime.virtualTime());
    auto alive = std::make_shared<char>(0);
    _taskAlive = alive;
    _frameTask = runtime.addFrameTask(
        [this, &runtime, alive] {
            const double now = runtime.millisecondsSinceStart();
            const double elapsed = std::max(0.0, now - _runtimeMs) / 1000.0;
            _runtimeMs = now;
            pump(elapsed);
        },
        _lifetime.token());
}

int AudioEngine::play(const std::shared_ptr<Sound>& sound, PlayOptions options,
                      std::function<void(int)> onEnd) {
    if (_followRuntime) _attachToCurrentRuntime();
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
        _mixerGeneration[channel] = generation;
    }
    const int times = std::max(1, options.times);
    Mix_Volume(channel, mixVolume(options.volume));
    applyPan(channel, options.pan);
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
}

void AudioEngine::setPan(int channel, float pan) {
    if (channel >= 0 && channel < CHANNELS) applyPan(channel, pan);
}

void AudioEngine::_halt(int channel) {
    {
        std::lock_guard lock(_mutex);
        _mixerGeneration[channel] = 0;  // the callback this halt triggers is not an end by itself
    }
    Mix_HaltChannel(channel);
}

void AudioEngine::stop(int channel) {
    if (channel < 0 || channel >= CHANNELS || _channels[channel].generation == 0) return;
    _halt(channel);
    _channels[channel] = Channel{};
}

void AudioEngine::stopAll() {
    for (int i = 0; i < CHANNELS; ++i) stop(i);
}

bool AudioEngine::isPlaying(int channel) const {
    return channel >= 0 && channel < CHANNELS && _channels[channel].generation != 0;
}

int AudioEngine::playingCount() const {
    return static_cast<int>(std::count_if(_channels.begin(), _channels.end(),
                                          [](const Channel& c) { return c.generation != 0; }));
}

void AudioEngine::setVirtualTime(bool on) {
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
        ended.swap(_finished);
    }
    if (_virtualTime) {
        // The device's own ends do not count: the virtual clock decides.
        ended.clear();
        _now += std::max(0.0, elapsed);
        std::vector<std::pair<double, Finished>> due;
        for (int i = 0; i < CHANNELS; ++i) {
            const auto& c = _channels[i];
            if (c.generation != 0 && c.endTime <= _now) due.push_back({c.endTime, {i, c.generation}});
        }
        std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.generation < b.second.generation;
        });
        for (auto& d : due) {
            _halt(d.second.channel);
            ended.push_back(d.second);
        }
    }
    for (const auto& f : ended) {
        auto& c = _channels[f.channel];
        if (c.generation != f.generation) continue;  // stopped or reused since
        auto onEnd = std::move(c.onEnd);
        c = Channel{};
        if (onEnd) onEnd(f.channel);
    }
}

}  // namespace engine
