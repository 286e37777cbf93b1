/*
 * Joins the read-only side of the game, the level catalogue, with the player's stored progress.
 * The constructor takes both in and repairs the progress, and the getters rely on that repair for
 * the keys and types they read. Methods that change the progress edit the record's JSON in place
 * and then write the whole record through saveData. finishLevel also leaves a result in memory,
 * which waits until validateLastFinishedLevel clears it.
 */
#include "app/game/LevelManager.h"

#include "app/game/GameContext.h"
#include "app/game/GameRecord.h"
#include "app/game/IGameAssets.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/PersistentRecord.h"
#include "engine/store/PersistentStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

namespace app {

namespace {

// Input left by prepare for the next LevelManager to be constructed, which empties both slots.
struct Prepared {
    std::unique_ptr<nlohmann::json> catalogue;
    std::shared_ptr<engine::PersistentStore> store;
};

Prepared& prepared() {
    static Prepared p;
    return p;
}

// Logs one value of the progress record the game cannot use.
class Dropper {
public:
    // With report false the checks of _repair run silently, which lets the constructor test a
    // record without logging.
    explicit Dropper(bool report) : _report(report) {}
    void operator()(const std::string& what) const {
        if (_report) engine::Log::warning("LevelManager: progress record: " + what);
    }

private:
    bool _report;
};

bool isInt(const nlohmann::json& j) {
    return j.is_number_integer() || j.is_number_unsigned();
}

// A 32-bit value of an integer field, or nullopt for anything else (wrong type, out of range).
std::optional<int> intOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !isInt(*it)) return std::nullopt;
    // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed 64-bit
    // number would become -1 and pass the range check below. 3000000000 is above 2147483647 and
    // gives nullopt.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(v);
    }
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

// Has to run before the instance is constructed to have an effect on it. The catalogue is copied,
// while the store is shared with the caller.
void LevelManager::prepare(const nlohmann::json& catalogue, std::shared_ptr<engine::PersistentStore> store) {
    prepared().catalogue = std::make_unique<nlohmann::json>(catalogue);
    prepared().store = std::move(store);
}

LevelManager::LevelManager()
    : framework::SingleInstance<LevelManager>(
          "Instantiation failed: Use LevelManager.instance instead of new.") {
    nlohmann::json catalogue;
    // A prepared catalogue wins over the asset store's, and the slot is emptied so that a later
    // instance does not pick up the moved-from value.
    if (prepared().catalogue) {
        catalogue = std::move(*prepared().catalogue);
        prepared().catalogue.reset();
    } else if (GameContext::assets()) {
        if (auto levels = GameContext::assets()->getObject("levels")) catalogue = std::move(*levels);
    }
    // Starting from an empty array keeps numLevels() at 0 when no catalogue is found, and every
    // level index is then out of range.
    _catalogue = std::make_unique<nlohmann::json>(nlohmann::json::array());
    if (catalogue.is_object() && catalogue.contains("levels") && catalogue["levels"].is_array())
        *_catalogue = std::move(catalogue["levels"]);
    else
        engine::Log::warning("LevelManager: no level catalogue (levels.json has no \"levels\" array)");

    _store = std::move(prepared().store);
    prepared().store.reset();
    // The record belongs to _store, so _store has to be kept as long as this pointer is used. A
    // null _store is filled in by the call.
    _record = &openGameRecord(_store, LEVELS_SHARED_OBJECT);

    // Empty data means nothing was saved before; the defaults then count as a first save and not
    // as a repair.
    const bool fresh = _data().empty();
    if (fresh) {
        _data() = {
            {"levels", nlohmann::json::array()}, {"currentLevel", 0}, {"lastUnlockedLevel", 0}, {"xp", 0}};
    }
    // A record the game cannot read as it stands: the copy of the last save beside it, when that one
    // is whole, holds the player's progress better than the record's repair would.
    nlohmann::json probe = _data();
    // The trial repair works on a copy, so the record is still untouched while the last-good copy
    // is judged.
    if (!fresh && _repair(probe, false)) {
        if (auto copy = _store->lastGoodCopy(LEVELS_SHARED_OBJECT)) {
            nlohmann::json checked = *copy;
            // The copy is taken only if it needs no repair itself and differs from the current
            // data.
            if (!_repair(checked, false) && checked != _data()) {
                // Run for its log lines, which name each unusable value; the repaired data is
                // replaced by the copy just below.
                _repair(_data(), true);
                engine::Log::warning("LevelManager: the progress record " +
                                     _store->fileFor(LEVELS_SHARED_OBJECT).string() +
                                     " holds values the game cannot use; it starts from its last-good copy");
                _data() = std::move(checked);
                saveData();
            }
        }
    }
    // After a switch to the last-good copy this finds nothing to change, so the reset warning and
    // the second save are skipped.
    const bool repaired = _repair(_data(), true);
    if (repaired && !fresh)
        engine::Log::warning("LevelManager: the progress record " +
                             _store->fileFor(LEVELS_SHARED_OBJECT).string() +
                             " held values the game cannot use; they are reset");
    engine::Log::info(_data().dump(4));
    if (fresh || repaired) saveData();
}

LevelManager::~LevelManager() = default;

nlohmann::json& LevelManager::_data() {
    return _record->data();
}
const nlohmann::json& LevelManager::_data() const {
    return _record->data();
}

// Brings the progress into the form the getters expect and returns whether anything was changed.
// The report flag affects logging alone. The order matters: currentLevel is limited by
// lastUnlockedLevel, which must be corrected first. With 10 levels, a lastUnlockedLevel of 14
// becomes 9, and a currentLevel of 12 is then cut to 9 as well.
bool LevelManager::_repair(nlohmann::json& d, bool report) const {
    const Dropper dropped(report);
    bool changed = false;
    const int n = numLevels();
    // Bounds from the catalogue only when there is one: an absent catalogue must
    // not wipe a player's progress.
    const bool bounded = n > 0;

    if (!d.contains("levels") || !d["levels"].is_array()) {
        if (d.contains("levels")) dropped("\"levels\" is not an array: " + d["levels"].dump());
        d["levels"] = nlohmann::json::array();
        changed = true;
    }
    auto& levels = d["levels"];
    for (std::size_t i = 0; i < levels.size(); ++i) {
        auto& entry = levels[i];
        // Null marks a level without a result and is valid. Entries past the end of the catalogue
        // are checked like the others and kept.
        if (entry.is_null()) continue;
        const bool valid = entry.is_object() && intOf(entry, "score") && *intOf(entry, "score") >= 0 &&
                           *intOf(entry, "score") <= MAX_SCORE;
        if (!valid) {
            dropped("level " + std::to_string(i) + " result " + entry.dump());
            // Set to null rather than erased, because the position in the array is the level index
            // and erasing would shift every later result.
            entry = nullptr;
            changed = true;
        }
    }

    auto last = intOf(d, "lastUnlockedLevel");
    if (!last || *last < 0) {
        dropped("lastUnlockedLevel " +
                (d.contains("lastUnlockedLevel") ? d["lastUnlockedLevel"].dump() : "absent"));
        d["lastUnlockedLevel"] = 0;
        changed = true;
    } else if (bounded && *last >= n) {
        dropped("lastUnlockedLevel " + std::to_string(*last) + " past the catalogue");
        d["lastUnlockedLevel"] = n - 1;
        changed = true;
    }
    // Safe to read as int here, since the branches above have replaced a missing, mistyped or
    // negative value.
    const int unlocked = d["lastUnlockedLevel"].get<int>();

    auto current = intOf(d, "currentLevel");
    if (!current || *current < 0) {
        dropped("currentLevel " + (d.contains("currentLevel") ? d["currentLevel"].dump() : "absent"));
        d["currentLevel"] = 0;
        changed = true;
    } else if (*current > unlocked) {
        dropped("currentLevel " + std::to_string(*current) + " beyond the unlocked levels");
        d["currentLevel"] = unlocked;
        changed = true;
    }

    auto xp = intOf(d, "xp");
    if (!xp || *xp < 0) {
        dropped("xp " + (d.contains("xp") ? d["xp"].dump() : "absent"));
        d["xp"] = 0;
        changed = true;
    } else if (*xp > MAX_XP) {
        // Too large a value is cut to the maximum, while a missing or negative one falls back to
        // 0.
        dropped("xp " + std::to_string(*xp) + " above " + std::to_string(MAX_XP));
        d["xp"] = MAX_XP;
        changed = true;
    }

    // The speech setting came later: an absent one means on, anything but a boolean is dropped.
    if (d.contains("speech") && !d["speech"].is_boolean()) {
        dropped("speech " + d["speech"].dump());
        d.erase("speech");
        changed = true;
    }

    if (d.contains("tutorials")) {
        auto& tutorials = d["tutorials"];
        if (!tutorials.is_array()) {
            dropped("\"tutorials\" is not an array: " + tutorials.dump());
            d.erase("tutorials");
            changed = true;
        } else {
            nlohmann::json kept = nlohmann::json::array();
            for (const auto& t : tutorials) {
                if (t.is_string())
                    kept.push_back(t);
                else
                    dropped("tutorial " + t.dump());
            }
            // The sizes differ exactly when an entry was dropped, so a list of strings alone is
            // left untouched and causes no save.
            if (kept.size() != tutorials.size()) {
                tutorials = std::move(kept);
                changed = true;
            }
        }
    }
    return changed;
}

int LevelManager::numLevels() const {
    return static_cast<int>(_catalogue->size());
}
const nlohmann::json& LevelManager::levels() const {
    return *_catalogue;
}
const nlohmann::json& LevelManager::progress() const {
    return _data();
}
bool LevelManager::_inCatalogue(int level) const {
    return level >= 0 && level < numLevels();
}

bool LevelManager::speaking() const {
    const auto& d = _data();
    const auto it = d.find("speech");
    return it == d.end() || !it->is_boolean() || it->get<bool>();
}

void LevelManager::setSpeaking(bool on) {
    _data()["speech"] = on;
    saveData();
}

int LevelManager::currentLevel() const {
    // The const operator[] of nlohmann::json requires the key to exist; _repair has made sure of
    // it for this field and for the two below.
    return _data()["currentLevel"].get<int>();
}
int LevelManager::lastUnlockedLevel() const {
    return _data()["lastUnlockedLevel"].get<int>();
}
int LevelManager::playerXP() const {
    return _data()["xp"].get<int>();
}
bool LevelManager::hasLastFinishedLevelData() const {
    return _finished != nullptr;
}

bool LevelManager::setCurrentLevel(int level) {
    // An empty catalogue refuses every level, because numLevels() is then 0.
    if (level < 0 || level > lastUnlockedLevel() || level >= numLevels()) return false;
    _data()["currentLevel"] = level;
    saveData();
    return true;
}

void LevelManager::nextLevel() {
    // A refusal is ignored: with levels 0 to 4 unlocked and 4 current, the request for 5 changes
    // nothing and saves nothing.
    setCurrentLevel(currentLevel() + 1);
}

std::optional<nlohmann::json> LevelManager::getLevelData(int level) const {
    if (!_inCatalogue(level)) return std::nullopt;
    // Returns a copy, so changes made by the caller do not reach the catalogue.
    return (*_catalogue)[static_cast<std::size_t>(level)];
}

nlohmann::json* LevelManager::levelRecord(int level) {
    if (!_inCatalogue(level)) return nullptr;
    // Points into the catalogue itself, not into the saved progress: a change made through it
    // shows in later getLevelData calls but is not written to disk.
    return &(*_catalogue)[static_cast<std::size_t>(level)];
}

// Builds the class name by adding "Level" to the entry's "gameplay" text and accepts it only if
// LEVELS lists it. A missing or non-text field gives nullopt silently; an unlisted name is logged
// as well.
std::optional<std::string> LevelManager::getLevelClass(int levelIndex) const {
    auto data = getLevelData(levelIndex);
    if (!data || !data->is_object() || !data->contains("gameplay") || !(*data)["gameplay"].is_string())
        return std::nullopt;
    const std::string name = (*data)["gameplay"].get<std::string>() + "Level";
    if (std::find(LEVELS.begin(), LEVELS.end(), name) == LEVELS.end()) {
        engine::Log::warning("LevelManager: level " + std::to_string(levelIndex) +
                             " names no level class: " + name);
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> LevelManager::getMinigame(int levelIndex) const {
    auto data = getLevelData(levelIndex);
    if (!data || !data->is_object() || !data->contains("minigame") || !(*data)["minigame"].is_string())
        return std::nullopt;
    // Here the fixed part comes first: a "minigame" of "X" is looked up as "MiniGameX".
    const std::string name = "MiniGame" + (*data)["minigame"].get<std::string>();
    if (std::find(MINIGAMES.begin(), MINIGAMES.end(), name) == MINIGAMES.end()) {
        engine::Log::warning("LevelManager: level " + std::to_string(levelIndex) +
                             " names no minigame: " + name);
        return std::nullopt;
    }
    return name;
}

std::optional<int> LevelManager::getLevelDuration(int level) const {
    auto data = getLevelData(level);
    if (!data || !data->is_object()) return std::nullopt;
    return intOf(*data, "duration");
}

// Returns -1 for a level outside the catalogue and 0 for one without a stored result, so the two
// cases can be told apart.
int LevelManager::getLevelScore(int level) const {
    if (!_inCatalogue(level)) return -1;
    const auto& levels = _data()["levels"];
    const auto i = static_cast<std::size_t>(level);
    // The results array grows as levels are saved and can be shorter than the catalogue.
    if (i >= levels.size() || !levels[i].is_object()) return 0;
    return intOf(levels[i], "score").value_or(0);
}

// Stores the better of the new and the stored score, so replaying a level cannot lower it: a
// stored 2 and a new 1 leave 2.
void LevelManager::saveLevel(int levelIndex, int score) {
    if (!_inCatalogue(levelIndex)) return;
    score = std::clamp(score, 0, MAX_SCORE);
    auto& levels = _data()["levels"];
    // The array is padded with nulls up to this index. Saving level 3 into an empty array adds
    // four nulls, and the last of them is then replaced.
    const auto i = static_cast<std::size_t>(levelIndex);
    while (levels.size() <= i) levels.push_back(nullptr);
    // Read before the assignment below, which replaces the whole entry.
    const int stored = getLevelScore(levelIndex);
    levels[i] = {{"score", std::max(score, stored)}};
    saveData();
}

void LevelManager::finishLevel(int levelIndex, int score) {
    if (!_inCatalogue(levelIndex)) return;
    // The waiting result carries the best score so far, which may be higher than that of the play
    // just finished.
    score = std::max(score, getLevelScore(levelIndex));
    // A result that is still waiting is kept with its score, and this call can only add flags to
    // it.
    if (!_finished) _finished = std::make_unique<nlohmann::json>(nlohmann::json{{"score", score}});

    const bool last = levelIndex == numLevels() - 1;
    // With 10 levels and lastUnlockedLevel at 4, finishing level 4 unlocks 5, while finishing
    // level 2 again sets no flag. Level 9 has no successor and is marked as the last level each
    // time.
    if (lastUnlockedLevel() <= levelIndex && !last) {
        (*_finished)["unlockNextLevel"] = true;
        _data()["lastUnlockedLevel"] = levelIndex + 1;
    } else if (last) {
        (*_finished)["lastLevel"] = true;
    }

    const auto it = std::find(XP_LEVELS.begin(), XP_LEVELS.end(), levelIndex);
    // The step is the one-based position in XP_LEVELS, or 0 for a level not listed there. The
    // third listed level gives step 3, which counts only while the player's XP is below 3, so a
    // replay neither lowers it nor reports it again.
    const int step = it == XP_LEVELS.end() ? 0 : static_cast<int>(it - XP_LEVELS.begin()) + 1;
    if (step > 0 && step > playerXP()) {
        (*_finished)["xpStep"] = step;
        _data()["xp"] = step;
    }
    // Comes last because its save also writes the unlocked level and the XP changed above.
    saveLevel(levelIndex, score);
}

void LevelManager::validateLastFinishedLevel() {
    // Until this is called hasLastFinishedLevelData() stays true; afterwards the next finishLevel
    // starts a new result.
    _finished.reset();
}

void LevelManager::finishTutorial(const std::string& tutoName) {
    auto& d = _data();
    // _repair accepts a record without this list, so it is created when the first tutorial is
    // finished.
    if (!d.contains("tutorials")) d["tutorials"] = nlohmann::json::array();
    d["tutorials"].push_back(tutoName);
    saveData();
}

bool LevelManager::isTutorialAvailable(const std::string& tutoName) const {
    const auto& d = _data();
    // No list means that no tutorial has been finished yet, so each one is available.
    if (!d.contains("tutorials")) return true;
    const auto& t = d["tutorials"];
    return std::find(t.begin(), t.end(), nlohmann::json(tutoName)) == t.end();
}

void LevelManager::saveData() {
    // A failed write is logged and not reported to the caller; the change stays in memory and goes
    // out with the next save.
    flushGameRecord(*_record, "the progress record");
}

}  // namespace app
