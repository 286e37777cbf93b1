#pragma once

#include "framework/sound/SoundRef.h"

#include <cstdint>
#include <functional>

namespace framework {

/// The audio back end the sound engine plays through. A playback is named by a
/// handle that is never reused within a run, so an end report that arrives late
/// can never be taken for a later playback on the same mixer channel.
class ISoundChannels {
public:
    using Handle = std::int64_t;
    static constexpr Handle NO_CHANNEL = -1;

    virtual ~ISoundChannels() = default;
    /// Starts `sound` from its beginning for `plays` plays in a row at a volume
    /// (0 to 1) and pan (-1 left to 1 right); NO_CHANNEL when no channel is free.
    virtual Handle play(const SoundRef& sound, int plays, double volume, double pan) = 0;
    virtual void setVolume(Handle playback, double volume, double pan) = 0;
    /// Stops a playback; its end is not reported.
    virtual void stop(Handle playback) = 0;
    /// Receives the playbacks that end by themselves, on the UI thread.
    virtual void setEndHandler(std::function<void(Handle)> handler) = 0;
};

}  // namespace framework
