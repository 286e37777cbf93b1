/*
 * Holds an achievement's texts and its shared counters, and works out from the counters whether
 * its condition is met; setting the unlocked flag is left to the caller.
 */
#include "app/game/achievements/Achievement.h"

#include "app/game/achievements/AchievementProperty.h"

namespace app {

Achievement::Achievement(std::string name, std::string title, std::string description, std::string image,
                         std::vector<std::shared_ptr<AchievementProperty>> properties,
                         std::optional<std::string> tag)
    : _name(std::move(name)),
      _title(std::move(title)),
      _description(std::move(description)),
      _image(std::move(image)),
      _properties(std::move(properties)),
      _tag(std::move(tag)) {}

// A null property counts as inactive, while an empty list gives true.
bool Achievement::allPropertiesActive() const {
    for (const auto& p : _properties)
        if (!p || !p->isActive()) return false;
    return true;
}

}  // namespace app
