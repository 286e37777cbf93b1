#pragma once

#include "framework/sound/ISoundChannels.h"
#include "framework/utils/ISoundManager.h"
#include "framework/utils/SingleInstance.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace framework {

/// Plays sound effects and one looping music by tag. Muting keeps every sound
/// running silently, so unmuting brings back what still plays. Volume fades run
/// on the stage clock (the owner forwards its time to advanceTime).
class SoundEngine : public SingleInstance<SoundEngine>, public ISoundManager {
public:
    static constexpr double MUSIC_FADE_SECONDS = 1.0;
    static constexpr int MUSIC_REPETITIONS = 99999;

    struct PlayingSound {
        ISoundChannels::Handle channel;
        double volume;
        double panning;
        std::string tag;
    };

    /// Constructing it other than through `instance()` throws.
    SoundEngine();
    ~SoundEngine() override;

    /// The back end; sounds play nowhere (playSound gives -1) until one is set.
    void setChannels(std::shared_ptr<ISoundChannels> channels);

    int playSound(const std::string& tag, double volume = 1, int repetitions = 1,
                  double panning = 0) override;
    /// The same tag as the current music keeps playing; another music cross-fades
    /// over one second. Music always plays centred.
    void playMusic(const std::string& tag, double volume = 1, double panning = 0) override;
    void stopMusic(double fadeDuration = 0);
    void stopSound(int id);
    /// Stops every sound at once, the music included, whatever the arguments.
    void stopAllSound(bool stopMusic = false, double fadeDuration = 0);
    void registerSound(const std::string& tag, SoundRef sound, bool multiple = false) override;
    void unregisterSound(const std::string& tag) override;
    void purge();

    bool soundIsPlaying(int id) const { return _playing.count(id) != 0; }
    bool hasSoundRegistered(const std::string& tag) const override;
    void changeSoundVolume(int id, double volume);
    void setGlobalVolume(double volume);
    double globalVolume() const { return _globalVolume; }
    /// Fades a playing sound's volume linearly; at the end, with removeOnComplete
    /// the tag is unregistered, else a fade to 0 stops the sound.
    void tweenVolume(int id, double volume = 0, double tweenDuration = 2, bool removeOnComplete = false);
    void muteEngine();
    void unmuteEngine();
    bool muted() const { return _muted; }

    const std::map<int, PlayingSound>& playingSounds() const { return _playing; }
    /// The current music's identifier, -1 when none.
    int musicId() const { return _musicId; }
    /// The current music's tag, "" when none.
    std::string musicTag() const;
    /// The tags of the playing sounds, in play order.
    std::vector<std::string> playingTags() const;
    /// The effective volume last given to a playing sound's channel (tests).
    double channelVolume(int id) const;

    /// Advances the running fades by `seconds` of stage time.
    void advanceTime(double seconds);

private:
    struct Fade {
        int id;
        double from;
        double to;
        double duration;
        double elapsed;
        bool removeOnComplete;
    };

    std::shared_ptr<ISoundChannels> _channels;
    std::map<std::string, std::vector<SoundRef>> _registered;
    std::map<int, PlayingSound> _playing;
    std::map<ISoundChannels::Handle, int> _idByChannel;
    std::vector<Fade> _fades;
    int _counter = 0;
    bool _muted = false;
    double _globalVolume = 1;
    int _musicId = -1;

    double effectiveVolume(const PlayingSound& record) const;
    void apply(int id);
    void applyAll();
    void forget(int id);
    void onChannelEnd(ISoundChannels::Handle channel);
    bool musicIsCurrent() const { return _musicId != -1 && _playing.count(_musicId) != 0; }
};

}  // namespace framework
