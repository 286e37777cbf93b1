/*
 * Keeps a record of each playing sound under an integer id and drives its volume through the
 * channel back end. playSound() creates the record, and it is removed either by stopSound() or by
 * the back end's end report, both through forget(). Records store the volume asked for; the global
 * volume and muting are applied only when a value is sent to the channel. Fades change the stored
 * volume and move only when advanceTime() is called.
 */
#include "framework/sound/SoundEngine.h"

#include "engine/core/Log.h"
#include "engine/core/Rng.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace framework {

namespace {

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

SoundEngine::SoundEngine()
    : SingleInstance<SoundEngine>(
          "A SoundEngine instance is already created, get it using SoundEngine.instance") {}

// The end handler captures this object, so it is removed before the remaining channels are
// stopped.
SoundEngine::~SoundEngine() {
    if (_channels) {
        _channels->setEndHandler(nullptr);
        for (const auto& [id, record] : _playing) _channels->stop(record.channel);
    }
}

void SoundEngine::setChannels(std::shared_ptr<ISoundChannels> channels) {
    if (_channels) _channels->setEndHandler(nullptr);
    _channels = std::move(channels);
    if (_channels) _channels->setEndHandler([this](ISoundChannels::Handle h) { onChannelEnd(h); });
}

// A record at 0.5 under a global volume of 0.5 plays at 0.25, and at 0 while muted. The stored
// volume is left alone, so unmuting needs no saved copy.
double SoundEngine::effectiveVolume(const PlayingSound& record) const {
    return _muted ? 0.0 : record.volume * _globalVolume;
}

// An unknown tag throws even when there is no back end; a missing back end or a lack of free
// channels gives -1 and leaves no record.
int SoundEngine::playSound(const std::string& tag, double volume, int repetitions, double panning) {
    auto it = _registered.find(tag);
    if (it == _registered.end() || it->second.empty())
        throw std::logic_error("Sound " + tag + " has not been registered or is null");
    const auto& sounds = it->second;
    std::size_t index = 0;
    // With several sounds under one tag, one is drawn at random: for 3 sounds a draw of 0.5 gives
    // 1.5, hence index 1. The min keeps the index inside the list.
    if (sounds.size() > 1)
        index = std::min(sounds.size() - 1, static_cast<std::size_t>(engine::Rng::random() * sounds.size()));
    if (!_channels) return -1;
    PlayingSound record{ISoundChannels::NO_CHANNEL, volume, panning, tag};
    record.channel =
        _channels->play(sounds[index], std::max(1, repetitions), effectiveVolume(record), panning);
    if (record.channel == ISoundChannels::NO_CHANNEL) return -1;
    // Ids grow from 1 and the map is sorted by id, which is what puts playingTags in play order.
    const int id = ++_counter;
    _playing[id] = record;
    _idByChannel[record.channel] = id;
    return id;
}

// When music is current, the old one fades to 0 and is stopped by advanceTime, while the new one
// starts silent and fades up to the requested volume. Without current music it starts at full
// requested volume.
void SoundEngine::playMusic(const std::string& tag, double volume, double /*panning*/) {
    bool fadeIn = false;
    if (musicIsCurrent()) {
        if (_playing.at(_musicId).tag == tag) return;
        tweenVolume(_musicId, 0, MUSIC_FADE_SECONDS);
        fadeIn = true;
    }
    _musicId = -1;
    const int id = playSound(tag, fadeIn ? 0.0 : volume, MUSIC_REPETITIONS, 0);
    if (id == -1) return;
    _musicId = id;
    if (fadeIn) tweenVolume(id, volume, MUSIC_FADE_SECONDS);
}

void SoundEngine::stopMusic(double fadeDuration) {
    if (_musicId == -1) return;
    if (fadeDuration > 0)
        tweenVolume(_musicId, 0, fadeDuration);
    else
        stopSound(_musicId);
    // Cleared even while the fade still runs: the old music is no longer current, so a playMusic
    // during that time starts without a fade-in.
    _musicId = -1;
}

// Drops the record, its channel entry and its fades together, without touching the channel itself.
// The music id is left as it is, which is why musicIsCurrent also checks that the id is still
// playing.
void SoundEngine::forget(int id) {
    auto it = _playing.find(id);
    if (it == _playing.end()) return;
    _idByChannel.erase(it->second.channel);
    _playing.erase(it);
    std::erase_if(_fades, [id](const Fade& f) { return f.id == id; });
}

void SoundEngine::stopSound(int id) {
    auto it = _playing.find(id);
    if (it == _playing.end()) return;
    if (_channels) _channels->stop(it->second.channel);
    forget(id);
    // Only the current music clears the id; an old music that finishes fading out leaves its
    // successor's id in place.
    if (id == _musicId) _musicId = -1;
}

void SoundEngine::stopAllSound(bool /*stopMusic*/, double /*fadeDuration*/) {
    // The ids are collected first because stopSound erases from the map being walked.
    std::vector<int> ids;
    for (const auto& [id, record] : _playing) ids.push_back(id);
    for (int id : ids) stopSound(id);
    _musicId = -1;
}

// The first sound under a tag is always stored. Later ones are added as variants only with
// `multiple`; otherwise the first is kept and the new one is dropped with a log line.
void SoundEngine::registerSound(const std::string& tag, SoundRef sound, bool multiple) {
    if (!sound) throw std::logic_error("This sound is null");
    auto it = _registered.find(tag);
    if (it == _registered.end() || it->second.empty()) {
        _registered[tag] = {std::move(sound)};
    } else if (multiple) {
        it->second.push_back(std::move(sound));
    } else {
        engine::Log::info("This sound is already registered " + tag);
    }
}

// Sounds still playing under the tag are stopped before the tag is removed.
void SoundEngine::unregisterSound(const std::string& tag) {
    if (!hasSoundRegistered(tag)) throw std::logic_error("This sound is not registered " + tag);
    std::vector<int> ids;
    for (const auto& [id, record] : _playing)
        if (record.tag == tag) ids.push_back(id);
    for (int id : ids) stopSound(id);
    _registered.erase(tag);
}

void SoundEngine::purge() {
    stopAllSound(true);
    _registered.clear();
    _playing.clear();
    _idByChannel.clear();
    _fades.clear();
    _counter = 0;
    _musicId = -1;
}

bool SoundEngine::hasSoundRegistered(const std::string& tag) const {
    auto it = _registered.find(tag);
    return it != _registered.end() && !it->second.empty();
}

void SoundEngine::apply(int id) {
    auto it = _playing.find(id);
    if (it == _playing.end() || !_channels) return;
    _channels->setVolume(it->second.channel, effectiveVolume(it->second), it->second.panning);
}

void SoundEngine::applyAll() {
    for (const auto& [id, record] : _playing) apply(id);
}

void SoundEngine::changeSoundVolume(int id, double volume) {
    auto it = _playing.find(id);
    if (it == _playing.end()) return;
    it->second.volume = volume;
    apply(id);
}

void SoundEngine::setGlobalVolume(double volume) {
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(volume >= 0 && volume <= 1))
        throw std::logic_error("The global value given as argument is not valide => " + number(volume));
    _globalVolume = volume;
    applyAll();
}

void SoundEngine::tweenVolume(int id, double volume, double tweenDuration, bool removeOnComplete) {
    auto it = _playing.find(id);
    if (it == _playing.end()) return;
    // A newer fade of the same sound takes over from the running one.
    std::erase_if(_fades, [id](const Fade& f) { return f.id == id; });
    // The fade starts from the sound's present stored volume, so replacing a half-finished fade
    // causes no jump.
    _fades.push_back({id, it->second.volume, volume, std::max(0.0, tweenDuration), 0.0, removeOnComplete});
    // A duration of zero or less is completed at once; advancing by 0 leaves the other fades where
    // they are.
    if (tweenDuration <= 0) advanceTime(0);
}

void SoundEngine::advanceTime(double seconds) {
    // Completions may stop sounds and unregister tags, which edits _fades: work on a copy.
    std::vector<Fade> finished;
    for (auto& f : _fades) {
        f.elapsed += seconds;
        // Linear progress capped at 1: a fade from 0.8 to 0 over 1 second has ratio 0.25 after
        // 0.25 seconds, giving 0.6.
        const double ratio = f.duration > 0 ? std::min(1.0, f.elapsed / f.duration) : 1.0;
        auto it = _playing.find(f.id);
        if (it == _playing.end()) continue;
        it->second.volume = f.from + (f.to - f.from) * ratio;
        apply(f.id);
        if (ratio >= 1.0) finished.push_back(f);
    }
    for (const auto& f : finished) {
        std::erase_if(_fades, [&f](const Fade& g) { return g.id == f.id; });
        auto it = _playing.find(f.id);
        if (it == _playing.end()) continue;
        if (f.removeOnComplete) {
            // The tag is copied because unregisterSound stops this sound, which destroys the
            // record holding the string, and still needs the tag afterwards.
            const std::string tag = it->second.tag;
            // Checked first, since unregisterSound throws for a tag that is not registered.
            if (hasSoundRegistered(tag)) unregisterSound(tag);
        } else if (f.to == 0) {
            stopSound(f.id);
        }
    }
    std::erase_if(_fades, [this](const Fade& f) { return _playing.count(f.id) == 0; });
}

void SoundEngine::muteEngine() {
    _muted = true;
    applyAll();
}

void SoundEngine::unmuteEngine() {
    _muted = false;
    applyAll();
}

std::string SoundEngine::musicTag() const {
    return musicIsCurrent() ? _playing.at(_musicId).tag : std::string();
}

std::vector<std::string> SoundEngine::playingTags() const {
    std::vector<std::string> tags;
    for (const auto& [id, record] : _playing) tags.push_back(record.tag);
    return tags;
}

double SoundEngine::channelVolume(int id) const {
    auto it = _playing.find(id);
    return it == _playing.end() ? 0.0 : effectiveVolume(it->second);
}

// A handle with no entry, such as one already stopped, is ignored. The channel has ended by
// itself, so only the bookkeeping is removed.
void SoundEngine::onChannelEnd(ISoundChannels::Handle channel) {
    auto it = _idByChannel.find(channel);
    if (it == _idByChannel.end()) return;
    forget(it->second);
}

}  // namespace framework
