/*
 * Maps keys to tags and file paths, and keeps the matching sounds loaded while some set needs
 * them. A SpeechSet finds or creates one Recording per tag through a shared map of weak pointers,
 * then queues what the store lacks; the load callback registers what arrives with the sound
 * engine. Sets share ownership of a Recording, so its destructor runs when the last of them goes
 * and undoes both the registration and the load.
 */
#include "app/speech/Speech.h"

#include "app/game/GameContext.h"
#include "app/game/GlobalContent.h"
#include "app/game/IGameAssets.h"
#include "app/game/ILevelCatalogue.h"
#include "app/speech/SpeechPlayback.h"

#include "framework/sound/SoundEngine.h"
#include "framework/utils/T.h"

#include "engine/core/Log.h"
#include "engine/host/Host.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

namespace app {

namespace {

std::string language() {
    const std::string lang = framework::T::instance().userLanguage();
    return lang.empty() ? "en" : lang;
}

// Accepts ASCII letters, digits and underscores, so that a key is a single file name inside the
// language's directory. An empty key, or one with a slash, dot, space or accent, counts as having
// no recording.
bool safeKey(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

}  // namespace

/// One key's recording while some set names it. Its sound leaves the engine and the store with the
/// last set.
struct SpeechSet::Recording {
    // The state leaves Loading once, in land(). Failed is final for this object, so a set that
    // shares it stays not ready.
    enum class State { Loading, Ready, Failed };
    std::string tag;
    State state = State::Loading;
    std::weak_ptr<IGameAssets> assets;

    ~Recording() {
        // A run that already ended took its sound engine (and every registration) with it.
        if (state == State::Ready && framework::SoundEngine::hasInstance()) {
            auto& sound = framework::SoundEngine::instance();
            if (sound.hasSoundRegistered(tag)) sound.unregisterSound(tag);
        }
        // Done in any state. While the load is still running there may be nothing to remove yet;
        // the constructor's callback then deals with the sound when it arrives.
        if (auto store = assets.lock()) store->removeSound(tag);
    }
};

namespace {

// Weak pointers let another set find a live recording without the map itself keeping it loaded.
std::map<std::string, std::weak_ptr<SpeechSet::Recording>>& recordings() {
    static std::map<std::string, std::weak_ptr<SpeechSet::Recording>> r;
    return r;
}

void land(SpeechSet::Recording& r, IGameAssets& assets) {
    if (r.state != SpeechSet::Recording::State::Loading) return;
    auto sound = assets.getSound(r.tag);
    if (!sound) {
        engine::Log::warning("Speech: " + r.tag + " did not load");
        r.state = SpeechSet::Recording::State::Failed;
        return;
    }
    if (!framework::SoundEngine::hasInstance()) return;
    auto& engine = framework::SoundEngine::instance();
    if (!engine.hasSoundRegistered(r.tag)) engine.registerSound(r.tag, sound);
    r.state = SpeechSet::Recording::State::Ready;
}

}  // namespace

// Shifts A to Z by arithmetic, independent of the locale: 'F' gives 70 - 65 + 97 = 102, which is
// 'f'. "France" and "FRANCE" therefore share the tag "say_france".
std::string Speech::tagOf(const std::string& key) {
    std::string tag = TAG_PREFIX;
    for (char c : key) tag += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tag;
}

std::string Speech::pathOf(const std::string& lang, const std::string& key) {
    return std::string(DIRECTORY) + "/" + lang + "/" + tagOf(key) + ".ogg";
}

bool Speech::hasRecording(const std::string& key) {
    if (!safeKey(key)) return false;
    // With an error_code, a missing path gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(GlobalContent::APP_DIR + pathOf(language(), key), ec);
}

bool Speech::available() {
    std::error_code ec;
    const std::filesystem::path dir = GlobalContent::APP_DIR + DIRECTORY + "/" + language();
    return std::filesystem::is_directory(dir, ec) && !std::filesystem::is_empty(dir, ec);
}

bool Speech::enabled() {
    return GameContext::levels().speaking();
}

void Speech::setEnabled(bool on) {
    // No owner is passed, so the row stops whichever button started it.
    if (!on) SpeechPlayback::stop();
    GameContext::levels().setSpeaking(on);
}

void Speech::installState(engine::Host& host, std::function<bool()> setting) {
    host.addStateProvider("speech", [setting = std::move(setting)]() -> nlohmann::json {
        const std::string speaking = SpeechPlayback::currentTag();
        return nlohmann::json{
            {"available", available()},
            {"enabled", setting()},
            {"speaking", speaking.empty() ? nlohmann::json(nullptr) : nlohmann::json(speaking)}};
    });
}

SpeechSet::SpeechSet(const std::vector<std::string>& keys) {
    const auto& assets = GameContext::assets();
    auto& live = recordings();
    // A Recording's destructor leaves its map entry behind; expired entries are swept here.
    for (auto it = live.begin(); it != live.end();)
        it = it->second.expired() ? live.erase(it) : std::next(it);

    std::vector<std::shared_ptr<Recording>> queued;
    for (const auto& key : keys) {
        if (!assets || !Speech::hasRecording(key)) {
            ++_missing;
            continue;
        }
        const std::string tag = Speech::tagOf(key);
        // Shares a recording that another set is loading or has loaded, without queueing it again.
        // The keys {"france", "FRANCE"} put the same Recording in the set twice, so tags() returns
        // its tag twice.
        if (auto existing = live[tag].lock()) {
            _recordings.push_back(existing);
            continue;
        }
        auto r = std::make_shared<Recording>();
        r->tag = tag;
        r->assets = assets;
        live[tag] = r;
        _recordings.push_back(r);
        if (assets->hasSound(tag)) {
            land(*r, *assets);
        } else {
            assets->enqueue(Speech::pathOf(language(), key), false);
            queued.push_back(r);
        }
    }
    if (queued.empty()) return;
    std::vector<std::pair<std::string, std::weak_ptr<Recording>>> waiting;
    for (const auto& r : queued) waiting.emplace_back(r->tag, r);
    std::weak_ptr<IGameAssets> weakAssets = assets;
    // The callback captures weak pointers, so a pending load keeps neither the recordings nor the
    // store alive.
    assets->loadQueue([waiting, weakAssets](double progress) {
        if (progress < 1) return;
        auto store = weakAssets.lock();
        if (!store) return;
        // A weak pointer may be dead while the map holds a newer Recording of the same tag, made
        // by a set that came during the load. The sound is then left in the store for that one.
        for (const auto& [tag, weak] : waiting) {
            if (auto r = weak.lock()) {
                land(*r, *store);
            } else if (const auto it = recordings().find(tag); it == recordings().end() || !it->second.lock()) {
                // Every set that wanted it went while it loaded: it leaves the store at once.
                store->removeSound(tag);
            }
        }
    });
}

SpeechSet::~SpeechSet() = default;

// One missing key keeps the whole set silent: of two keys with one recording, _missing is 1 and
// neither is spoken. An empty set is not ready either.
bool SpeechSet::ready() const {
    if (_missing > 0 || _recordings.empty()) return false;
    for (const auto& r : _recordings)
        if (r->state != Recording::State::Ready) return false;
    return true;
}

std::vector<std::string> SpeechSet::tags() const {
    std::vector<std::string> t;
    for (const auto& r : _recordings) t.push_back(r->tag);
    return t;
}

}  // namespace app
