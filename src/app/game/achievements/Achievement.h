#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

class AchievementProperty;

/// An achievement: unlocks once every one of its properties is active.
class Achievement {
public:
    Achievement(std::string name, std::string title, std::string description, std::string image,
                std::vector<std::shared_ptr<AchievementProperty>> properties, std::optional<std::string> tag);

    const std::string& name() const { return _name; }
    /// Translation keys.
    const std::string& title() const { return _title; }
    const std::string& description() const { return _description; }
    /// Texture name; empty for none.
    const std::string& image() const { return _image; }
    /// Shared with the manager's properties of the same names.
    const std::vector<std::shared_ptr<AchievementProperty>>& properties() const { return _properties; }
    const std::optional<std::string>& tag() const { return _tag; }

    bool unlocked = false;

    /// True when every property is active.
    bool allPropertiesActive() const;

private:
    std::string _name;
    std::string _title;
    std::string _description;
    std::string _image;
    std::vector<std::shared_ptr<AchievementProperty>> _properties;
    std::optional<std::string> _tag;
};

}  // namespace app
