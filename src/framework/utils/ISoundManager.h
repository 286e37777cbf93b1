#pragma once

#include "framework/sound/SoundRef.h"

#include <string>

namespace framework {

/// What the screen loader needs of a sound manager (the sound engine).
class ISoundManager {
public:
    virtual ~ISoundManager() = default;
    virtual void registerSound(const std::string& tag, SoundRef sound, bool multiple = false) = 0;
    virtual void unregisterSound(const std::string& tag) = 0;
    /// Returns the play identifier, or -1 when no channel is free.
    virtual int playSound(const std::string& tag, double volume = 1, int repetitions = 1,
                          double panning = 0) = 0;
    virtual void playMusic(const std::string& tag, double volume = 1, double panning = 0) = 0;
    virtual bool hasSoundRegistered(const std::string& tag) const = 0;
};

}  // namespace framework
