#pragma once

#include "framework/sound/ISoundChannels.h"

#include <map>
#include <memory>

namespace framework {

/// The sound engine's back end on the engine's SDL_mixer channels. Sounds must be
/// engine sounds (the asset store's); anything else does not play.
class MixerChannels : public ISoundChannels {
public:
    MixerChannels();
    ~MixerChannels() override;

    Handle play(const SoundRef& sound, int plays, double volume, double pan) override;
    void setVolume(Handle playback, double volume, double pan) override;
    void stop(Handle playback) override;
    void setEndHandler(std::function<void(Handle)> handler) override;

private:
    // Shared with the mixer's end callbacks, which may outlive this object.
    struct State {
        std::map<Handle, int> channelOf;
        std::function<void(Handle)> onEnd;
        Handle last = 0;
    };
    std::shared_ptr<State> _state;
};

}  // namespace framework
