/*
 * Stands in for a real mixer: play() records each accepted request under a new handle, and later
 * calls change that record. Entries are never erased, so a test can inspect a sound after it
 * stopped.
 */
#pragma once

#include "framework/sound/ISoundChannels.h"

#include <map>

// A mixer that remembers what it was asked; tests end playbacks by hand.
class FakeChannels : public framework::ISoundChannels {
public:
    struct Channel {
        framework::SoundRef sound;
        int plays;
        double volume;
        double pan;
        bool stopped = false;
    };

    Handle play(const framework::SoundRef& sound, int plays, double volume, double pan) override {
        // A refused play uses up no handle, so last() still names the previous one.
        if (full) return NO_CHANNEL;
        const Handle h = ++_last;
        channels[h] = {sound, plays, volume, pan};
        return h;
    }
    void setVolume(Handle h, double volume, double pan) override {
        // An unknown handle throws std::out_of_range.
        channels.at(h).volume = volume;
        channels.at(h).pan = pan;
    }
    void stop(Handle h) override { channels.at(h).stopped = true; }
    void setEndHandler(std::function<void(Handle)> handler) override { _end = std::move(handler); }

    void finish(Handle h) {
        // Marked stopped before the handler runs, so running(h) is already false inside it. stop()
        // does not call the handler.
        channels.at(h).stopped = true;
        if (_end) _end(h);
    }
    Handle last() const { return _last; }
    bool running(Handle h) const { return channels.count(h) && !channels.at(h).stopped; }

    std::map<Handle, Channel> channels;
    bool full = false;

private:
    Handle _last = 0;
    std::function<void(Handle)> _end;
};
