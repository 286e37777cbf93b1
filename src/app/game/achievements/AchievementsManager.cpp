/*
 * Loads achievement definitions, keeps live counters for them and records which achievements were
 * unlocked. load() opens the stored record, validates the definitions and builds the untagged
 * group; tagged groups are built by createAchievements() with their tag. Callers move counters
 * with addValue() and then call checkAchievements(), which unlocks what is due, shows
 * notifications and passes the result to saveData(). Achievements share their property objects
 * with the property map, so a counter change is seen through both. The record keeps unlocked
 * names, not counter values.
 */
#include "app/game/achievements/AchievementsManager.h"

#include "app/embedded/EmbeddedData.h"
#include "app/embedded/parseEmbeddedJson.h"
#include "app/game/GameRecord.h"
#include "app/game/achievements/Achievement.h"
#include "app/game/achievements/AchievementProperty.h"
#include "app/game/achievements/Notification.h"

#include "framework/utils/T.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/PersistentRecord.h"
#include "engine/store/PersistentStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace app {

namespace {

constexpr const char* FILE_NAME = "achievements.json";

// Holds the store given to prepare() until a manager opens its record. Being a function-local
// static, it is ready on first use whatever the order of static initialisation.
std::shared_ptr<engine::PersistentStore>& preparedStore() {
    static std::shared_ptr<engine::PersistentStore> s;
    return s;
}

// A missing or non-string tag gives nullopt, which stands for the untagged group and not for a
// wildcard.
AchievementsManager::Tag tagOf(const nlohmann::json& definition) {
    auto it = definition.find("tag");
    if (it == definition.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

[[noreturn]] void broken(const std::string& why) {
    throw std::runtime_error(std::string(FILE_NAME) + ": " + why);
}

// The definitions must have the shape the manager reads; anything else names the entry.
void validate(const nlohmann::json& d) {
    if (!d.is_object()) broken("not a JSON object");
    for (const char* list : {"properties", "achievements"})
        if (!d.contains(list) || !d[list].is_array()) broken(std::string("no \"") + list + "\" array");
    for (const auto& p : d["properties"]) {
        // Here and below, contains() has to come before the subscript: operator[] on a const JSON
        // object must not be given a missing key.
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
            broken("a property without a name: " + p.dump());
        const std::string name = p["name"].get<std::string>();
        if (!p.contains("initial") || !p["initial"].is_number_integer())
            broken("property \"" + name + "\" has no integer \"initial\"");
        if (!p.contains("condition") || !p["condition"].is_object() || !p["condition"].contains("test") ||
            !p["condition"]["test"].is_string() || !p["condition"].contains("value") ||
            !p["condition"]["value"].is_number_integer())
            broken("property \"" + name + "\" has no condition with a test and an integer value");
    }
    for (const auto& a : d["achievements"]) {
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string())
            broken("an achievement without a name: " + a.dump());
        const std::string name = a["name"].get<std::string>();
        if (!a.contains("properties") || !a["properties"].is_array())
            broken("achievement \"" + name + "\" has no \"properties\" array");
        // This checks the shape of a reference; whether the name is defined is found out when
        // createAchievements() resolves it.
        for (const auto& ref : a["properties"])
            if (!ref.is_object() || !ref.contains("name") || !ref["name"].is_string())
                broken("achievement \"" + name + "\" refers to a property without a name");
    }
}

// Texts are optional: a missing or non-string entry becomes an empty string, which for the image
// means none.
std::string textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Has no effect on a manager that has already opened its record, since the store is picked up at
// that moment.
void AchievementsManager::prepare(std::shared_ptr<engine::PersistentStore> store) {
    preparedStore() = std::move(store);
}

// The two empty arrays let lookups and createAchievements() run before load() and find nothing,
// instead of subscripting missing keys.
AchievementsManager::AchievementsManager()
    : framework::SingleInstance<AchievementsManager>(
          "Instantiation failed: Use AchievementsManager.instance instead of new."),
      _definitions(std::make_unique<nlohmann::json>(nlohmann::json{
          {"properties", nlohmann::json::array()}, {"achievements", nlohmann::json::array()}})) {}

AchievementsManager::~AchievementsManager() = default;

// Does its work once and returns at once on later calls. Afterwards the record holds a list made
// up of strings, which the other methods rely on when they search or append.
void AchievementsManager::_openRecord() {
    if (_record) return;
    // The prepared store is moved out, so it serves one instance and is not inherited by the next.
    _store = std::move(preparedStore());
    preparedStore().reset();
    _record = &openGameRecord(_store, ACHIEVEMENTS_SHARED_OBJECT);
    auto& data = _record->data();
    const auto usable = [](const nlohmann::json& d) {
        auto it = d.find("unlockedAchievements");
        return it != d.end() && it->is_array() &&
               std::all_of(it->begin(), it->end(), [](const nlohmann::json& n) { return n.is_string(); });
    };
    if (usable(data)) return;
    // A record without the list is simply new, so it gets an empty one with no warning and no
    // flush.
    if (!data.contains("unlockedAchievements")) {
        data["unlockedAchievements"] = nlohmann::json::array();
        return;
    }
    // The record holds something else than a list of names: the copy of the last save, when whole,
    // keeps every achievement the player has.
    engine::Log::warning(
        "AchievementsManager: in " + _store->fileFor(ACHIEVEMENTS_SHARED_OBJECT).string() +
        ", unlockedAchievements is not a list of names: " + data["unlockedAchievements"].dump());
    // The copy has to pass the same test as the record, or one bad list would replace another.
    // Flushing at once brings the stored record in line with the restored data.
    if (auto copy = _store->lastGoodCopy(ACHIEVEMENTS_SHARED_OBJECT); copy && usable(*copy)) {
        engine::Log::warning("AchievementsManager: the achievements record starts from its last-good copy");
        data = std::move(*copy);
        flushGameRecord(*_record, "the achievements record");
        return;
    }
    // As a last resort the string entries are saved: ["a", 3, "b"] becomes ["a", "b"], and a value
    // that is no array becomes an empty list.
    nlohmann::json kept = nlohmann::json::array();
    if (data["unlockedAchievements"].is_array())
        for (const auto& n : data["unlockedAchievements"])
            if (n.is_string()) kept.push_back(n);
    data["unlockedAchievements"] = std::move(kept);
}

void AchievementsManager::load(const EmbeddedData& data, const nlohmann::json* achievements) {
    // The record must be open before achievements are built, because _isStored() answers false
    // without one and earned achievements would start locked.
    _openRecord();
    nlohmann::json definitions =
        achievements ? *achievements : parseEmbeddedJson(data, EmbeddedData::achievements_json);
    // Validation precedes every replacement, so definitions of the wrong shape throw while the
    // current ones and their counters stay in place.
    validate(definitions);
    *_definitions = std::move(definitions);
    // A reload discards the live objects, so the untagged counters start again from their initial
    // values and tagged groups must be created again.
    _properties.clear();
    _achievements.clear();
    createAchievements(std::nullopt);
}

std::shared_ptr<AchievementProperty> AchievementsManager::_makeProperty(const nlohmann::json& p) const {
    return std::make_shared<AchievementProperty>(p["name"].get<std::string>(), p["initial"].get<int>(),
                                                 p["condition"]["test"].get<std::string>(),
                                                 p["condition"]["value"].get<int>(), tagOf(p));
}

// Returns the first entry with the name. The pointer leads into the loaded definitions, so it must
// not be kept across a load().
const nlohmann::json* AchievementsManager::_findDefinition(const char* list, const std::string& name) const {
    for (const auto& d : (*_definitions)[list])
        if (d["name"] == name) return &d;
    return nullptr;
}

bool AchievementsManager::_isStored(const std::string& name) const {
    if (!_record) return false;
    const auto& names = _record->data()["unlockedAchievements"];
    return std::find(names.begin(), names.end(), nlohmann::json(name)) != names.end();
}

// Builds the entries whose tag equals the given one; nullopt selects the untagged ones. Properties
// come first, as new objects at their initial values, so that the achievements made afterwards
// link to these and not to the ones they replace.
void AchievementsManager::createAchievements(const Tag& tag) {
    for (const auto& p : (*_definitions)["properties"])
        if (tagOf(p) == tag) _properties[p["name"].get<std::string>()] = _makeProperty(p);

    for (const auto& a : (*_definitions)["achievements"]) {
        if (tagOf(a) != tag) continue;
        std::vector<std::shared_ptr<AchievementProperty>> props;
        for (const auto& ref : a["properties"]) {
            const std::string name = ref["name"].get<std::string>();
            // An achievement may depend on counters outside its own group: one already in the map
            // is shared, progress included, and any other is made from its definition whatever its
            // tag.
            auto it = _properties.find(name);
            if (it == _properties.end()) {
                const nlohmann::json* definition = _findDefinition("properties", name);
                if (!definition) {
                    engine::Log::warning("Achievement property \"" + name + "\" is not defined");
                    continue;
                }
                it = _properties.emplace(name, _makeProperty(*definition)).first;
            }
            props.push_back(it->second);
        }
        const std::string name = a["name"].get<std::string>();
        auto achievement = std::make_shared<Achievement>(name, textOf(a, "title"), textOf(a, "description"),
                                                         textOf(a, "image"), std::move(props), tagOf(a));
        // Restoring the flag from the record keeps an achievement earned earlier from being
        // announced again.
        achievement->unlocked = _isStored(name);
        _achievements[name] = std::move(achievement);
    }
}

// Adds the amount to each named counter; an unknown name is logged and skipped, and the rest are
// still updated.
void AchievementsManager::addValue(const std::vector<std::string>& propNames, int value) {
    for (const auto& name : propNames) {
        auto it = _properties.find(name);
        if (it == _properties.end()) {
            engine::Log::info("Achievement property \"" + name + "\" is null");
            continue;
        }
        AchievementProperty& p = *it->second;
        // Saturated, so a runaway counter cannot overflow.
        const int next = static_cast<int>(std::clamp<long long>(static_cast<long long>(p.value) + value,
                                                                std::numeric_limits<int>::min(),
                                                                std::numeric_limits<int>::max()));
        // With an ordering test the counter moves only towards its condition: for greater-than, 5
        // plus -2 stays 5, and for less-than, 5 plus 2 stays 5. The equality tests take the sum as
        // it is.
        if (p.test() == GREATER_THAN)
            p.value = std::max(next, p.value);
        else if (p.test() == LESS_THAN)
            p.value = std::min(next, p.value);
        else
            p.value = next;
    }
}

AchievementsManager::AchievementList AchievementsManager::checkAchievements(const Tag& tag) {
    AchievementList result;
    // Counters keep moving while checks are disabled, so a condition that still holds is picked up
    // by the first check after enabling.
    if (!enabled) return result;
    // A snapshot: showing a notification must not disturb the walk.
    std::vector<std::shared_ptr<Achievement>> candidates;
    for (const auto& [name, a] : _achievements)
        if (!a->unlocked && a->tag() == tag) candidates.push_back(a);
    auto& t = framework::T::instance();
    for (const auto& a : candidates) {
        if (!a->allPropertiesActive()) continue;
        a->unlocked = true;
        const std::string title = t.trans(a->title());
        engine::Log::info("Unlocked achievement : " + title);
        result.push_back(a);
        auto notification = std::make_shared<Notification>(title, t.trans(a->description()), a->image());
        notification->fadeIn();
    }
    // One save after the walk covers all new unlocks, instead of a flush for each.
    if (!result.empty()) saveData(result);
    return result;
}

// Removes the group's achievements but only rewinds its counters. createAchievements() with the
// same tag brings the achievements back, and names already in the record stay unlocked.
void AchievementsManager::resetAchievements(const Tag& tag) {
    std::erase_if(_achievements, [&tag](const auto& entry) { return entry.second->tag() == tag; });
    resetProperties(tag);
}

void AchievementsManager::resetProperties(const Tag& tag) {
    // Values are reset in place, so achievements holding these shared objects see the change.
    for (auto& [name, p] : _properties)
        if (p->tag() == tag) p->reset();
}

std::optional<int> AchievementsManager::getPropValue(const std::string& propName) const {
    auto it = _properties.find(propName);
    // An unknown name gives nullopt, which keeps it distinct from a counter standing at 0.
    if (it == _properties.end()) return std::nullopt;
    return it->second->value;
}

const nlohmann::json* AchievementsManager::getPropData(const std::string& propName) const {
    return _findDefinition("properties", propName);
}

void AchievementsManager::saveData(const AchievementList& unlockedAchievements) {
    // Opening here lets a save work even when load() has not run.
    _openRecord();
    auto& names = _record->data()["unlockedAchievements"];
    bool appended = false;
    for (const auto& a : unlockedAchievements) {
        // _isStored() reads the same array that is appended to, so a name occurring twice in the
        // argument is added once.
        if (!a || _isStored(a->name())) continue;
        names.push_back(a->name());
        appended = true;
    }
    if (!appended) return;
    flushGameRecord(*_record, "the achievements record");
}

// Reads the record and not the live flags, so it includes achievements whose group is not built;
// before the record is open the list is empty.
std::vector<std::string> AchievementsManager::unlockedAchievements() const {
    std::vector<std::string> out;
    if (!_record) return out;
    for (const auto& n : _record->data()["unlockedAchievements"])
        if (n.is_string()) out.push_back(n.get<std::string>());
    return out;
}

nlohmann::json AchievementsManager::propertyValues() const {
    // Starting from an object makes the result {} and not null when there are no counters.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, p] : _properties) out[name] = p->value;
    return out;
}

}  // namespace app
