#pragma once

#include "framework/utils/SingleInstance.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class PersistentRecord;
class PersistentStore;
}  // namespace engine

namespace app {

class Achievement;
class AchievementProperty;
class EmbeddedData;

/// Counters ("properties") the game adds to, and achievements that unlock when
/// all their properties are active; both carry tags so they are created, checked
/// and reset per context. Unlocked names persist. While `enabled` is false a
/// check does nothing at all.
class AchievementsManager : public framework::SingleInstance<AchievementsManager> {
public:
    static constexpr const char* ACHIEVEMENTS_SHARED_OBJECT = "ACHIEVEMENTS_SHARED_OBJECT";
    static constexpr const char* GREATER_THAN = ">";
    static constexpr const char* LESS_THAN = "<";
    static constexpr const char* EQUALS_TO = "==";
    static constexpr const char* NOT_EQUALS_TO = "!=";
    using Tag = std::optional<std::string>;
    using AchievementList = std::vector<std::shared_ptr<Achievement>>;

    /// The store the next instance opens its record in (tests); otherwise one in
    /// the runtime's data directory.
    static void prepare(std::shared_ptr<engine::PersistentStore> store);

    /// Constructing it other than through `instance()` throws.
    AchievementsManager();
    ~AchievementsManager();

    bool enabled = false;

    /// Opens the stored record, takes the definitions (`achievements`, else the
    /// data set's achievements_json) and creates the untagged ones. Broken
    /// definitions throw std::runtime_error naming the file.
    void load(const EmbeddedData& data, const nlohmann::json* achievements = nullptr);
    /// Defines the properties and achievements whose tag equals `tag`.
    void createAchievements(const Tag& tag = std::nullopt);
    /// Adds `value` to each named property: ">" properties only grow, "<" ones
    /// only shrink. An undefined name is logged and skipped.
    void addValue(const std::vector<std::string>& propNames, int value);
    /// With `enabled`: unlocks, announces, saves and returns the achievements of
    /// `tag` whose properties are all active. Without: nothing.
    AchievementList checkAchievements(const Tag& tag = std::nullopt);
    /// Forgets the achievements of `tag` and resets its properties.
    void resetAchievements(const Tag& tag = std::nullopt);
    void resetProperties(const Tag& tag = std::nullopt);
    /// A defined property's value (nullopt when not defined).
    std::optional<int> getPropValue(const std::string& propName) const;
    /// A property's definition, or null.
    const nlohmann::json* getPropData(const std::string& propName) const;
    /// Appends the names the stored record lacks; writes it when any was added.
    void saveData(const AchievementList& unlockedAchievements);

    const std::map<std::string, std::shared_ptr<AchievementProperty>>& properties() const {
        return _properties;
    }
    const std::map<std::string, std::shared_ptr<Achievement>>& achievements() const { return _achievements; }
    /// The names in the stored record.
    std::vector<std::string> unlockedAchievements() const;
    /// Defined property values by name (`dump state`).
    nlohmann::json propertyValues() const;

private:
    std::shared_ptr<engine::PersistentStore> _store;
    engine::PersistentRecord* _record = nullptr;
    std::unique_ptr<nlohmann::json> _definitions;
    std::map<std::string, std::shared_ptr<AchievementProperty>> _properties;
    std::map<std::string, std::shared_ptr<Achievement>> _achievements;

    std::shared_ptr<AchievementProperty> _makeProperty(const nlohmann::json& definition) const;
    const nlohmann::json* _findDefinition(const char* list, const std::string& name) const;
    bool _isStored(const std::string& name) const;
    void _openRecord();
};

}  // namespace app
