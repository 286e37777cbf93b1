/*
 * Plays one queue of tags at a time, held in a single static Row. play() fills it and starts the
 * first sound, step() polls the engine and starts the next once that sound is gone, and stop()
 * empties it. An id of -1 means that nothing is playing.
 */
#include "app/speech/SpeechPlayback.h"

#include "framework/sound/SoundEngine.h"

#include <deque>

namespace app {

namespace {

struct Row {
    std::deque<std::string> next;
    int id = -1;
    std::string tag;
    // Only compared, never dereferenced.
    const void* owner = nullptr;
};

Row& row() {
    static Row r;
    return r;
}

/// The row's sound still plays (an identifier of an earlier run may name another sound now).
bool alive(const Row& r) {
    if (r.id == -1 || !framework::SoundEngine::hasInstance()) return false;
    const auto& playing = framework::SoundEngine::instance().playingSounds();
    const auto it = playing.find(r.id);
    return it != playing.end() && it->second.tag == r.tag;
}

void startNext() {
    auto& r = row();
    auto& sound = framework::SoundEngine::instance();
    r.id = -1;
    r.tag.clear();
    // Passes over tags that are unregistered or for which playSound returns -1: if "say_a" is
    // unregistered, "say_b" starts at once.
    while (!r.next.empty() && r.id == -1) {
        const std::string tag = r.next.front();
        r.next.pop_front();
        if (!sound.hasSoundRegistered(tag)) continue;
        r.id = sound.playSound(tag);
        if (r.id != -1) r.tag = tag;
    }
    if (r.id == -1) r.owner = nullptr;
}

}  // namespace

void SpeechPlayback::play(const std::vector<std::string>& tags, const void* owner) {
    stop();
    auto& r = row();
    r.next.assign(tags.begin(), tags.end());
    r.owner = owner;
    startNext();
}

void SpeechPlayback::step() {
    auto& r = row();
    if (r.id == -1) return;
    if (alive(r)) return;
    startNext();
}

void SpeechPlayback::stop(const void* owner) {
    auto& r = row();
    // A button that does not own the row leaves it playing.
    if (owner && r.owner != owner) return;
    if (alive(r)) framework::SoundEngine::instance().stopSound(r.id);
    r = Row{};
}

std::string SpeechPlayback::currentTag() {
    auto& r = row();
    if (!alive(r)) return "";
    return r.tag;
}

}  // namespace app
