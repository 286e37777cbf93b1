/*
 * Plays engine sounds on mixer channels and translates between the handles given to callers and
 * the channel numbers the audio engine uses. play() records the pair in the shared state,
 * setVolume() and stop() look it up there, and a playback that ends drops its entry before its
 * handle is reported.
 */
#include "framework/sound/MixerChannels.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/Sound.h"

#include <algorithm>

namespace framework {

MixerChannels::MixerChannels() : _state(std::make_shared<State>()) {}

// The end handler is cleared before the channels are stopped, so nothing is reported while this
// object goes away.
MixerChannels::~MixerChannels() {
    _state->onEnd = nullptr;
    for (const auto& [handle, channel] : _state->channelOf) engine::AudioEngine::instance().stop(channel);
}

ISoundChannels::Handle MixerChannels::play(const SoundRef& sound, int plays, double volume, double pan) {
    auto engineSound = sound.as<engine::Sound>();
    if (!engineSound) return NO_CHANNEL;
    const Handle handle = ++_state->last;
    std::weak_ptr<State> weak = _state;
    engine::PlayOptions options;
    options.times = std::max(1, plays);
    options.volume = static_cast<float>(volume);
    options.pan = static_cast<float>(pan);
    // The callback holds the state weakly: once this object is destroyed the lock fails and a late
    // end does nothing.
    const int channel = engine::AudioEngine::instance().play(engineSound, options, [weak, handle](int) {
        auto state = weak.lock();
        if (!state) return;
        state->channelOf.erase(handle);
        if (state->onEnd) {
            // Called through a copy, so a handler that replaces itself through setEndHandler does
            // not destroy the function being run.
            auto onEnd = state->onEnd;
            onEnd(handle);
        }
    });
    if (channel == engine::AudioEngine::NO_CHANNEL) return NO_CHANNEL;
    _state->channelOf[handle] = channel;
    return handle;
}

void MixerChannels::setVolume(Handle playback, double volume, double pan) {
    auto it = _state->channelOf.find(playback);
    if (it == _state->channelOf.end()) return;
    engine::AudioEngine::instance().setVolume(it->second, static_cast<float>(volume));
    engine::AudioEngine::instance().setPan(it->second, static_cast<float>(pan));
}

void MixerChannels::stop(Handle playback) {
    auto it = _state->channelOf.find(playback);
    if (it == _state->channelOf.end()) return;
    engine::AudioEngine::instance().stop(it->second);
    _state->channelOf.erase(it);
}

void MixerChannels::setEndHandler(std::function<void(Handle)> handler) {
    _state->onEnd = std::move(handler);
}

}  // namespace framework
