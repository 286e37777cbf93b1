#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Host;
}

namespace app {

/// The spoken names: recordings made at build time (tools/speech) of the geography names and the
/// question lines, one file a key and language under audio/speech/<lang>/say_<key>.ogg. A screen or
/// a level loads the few it names through a SpeechSet (SpeakButton does), which registers them with
/// the sound engine under their tag and releases them when it goes.
class Speech {
public:
    static constexpr const char* TAG_PREFIX = "say_";
    static constexpr const char* DIRECTORY = "audio/speech";

    Speech() = delete;

    /// "say_" + the key in lower case: the sound engine's tag and the asset's name.
    static std::string tagOf(const std::string& key);
    /// The recording's path below the application directory, in a language.
    static std::string pathOf(const std::string& lang, const std::string& key);
    /// Whether the build recorded the key in the player's language.
    static bool hasRecording(const std::string& key);
    /// Whether the build recorded anything in the player's language (no synthesiser at build time:
    /// nothing, and the speech buttons stay hidden).
    static bool available();
    /// The player's setting (stored with the progress), on by default.
    static bool enabled();
    static void setEnabled(bool on);

    /// The `speech` part of `dump state`: {available, enabled, speaking} (speaking: the tag of the
    /// name a speaker button plays now, or null). `setting` reads the stored choice without opening
    /// the progress store before the first load has brought the level catalogue.
    static void installState(engine::Host& host, std::function<bool()> setting);
};

/// The recordings of some keys in the player's language, loaded through the game's asset store and
/// registered with the sound engine while the set (or another one naming the same key) lives. Keys
/// without a recording are left out of it.
class SpeechSet {
public:
    struct Recording;

    explicit SpeechSet(const std::vector<std::string>& keys);
    ~SpeechSet();
    SpeechSet(const SpeechSet&) = delete;
    SpeechSet& operator=(const SpeechSet&) = delete;

    /// Every key asked has its recording, loaded and registered.
    bool ready() const;
    /// The tags to play, in the order of the keys.
    std::vector<std::string> tags() const;
    bool empty() const { return _recordings.empty(); }
    /// Keys asked that have no recording.
    int missing() const { return _missing; }

private:
    std::vector<std::shared_ptr<Recording>> _recordings;
    int _missing = 0;
};

}  // namespace app
