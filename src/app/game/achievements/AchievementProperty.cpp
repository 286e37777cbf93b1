/*
 * Keeps a counter with the test and threshold that decide whether it is active; the state is
 * worked out afresh on each query, so it needs no update when the value changes.
 */
#include "app/game/achievements/AchievementProperty.h"

#include "app/game/achievements/AchievementsManager.h"

namespace app {

AchievementProperty::AchievementProperty(std::string name, int initialValue, std::string test,
                                         int activationValue, std::optional<std::string> tag)
    : value(initialValue),
      _name(std::move(name)),
      _initialValue(initialValue),
      _test(std::move(test)),
      _activationValue(activationValue),
      _tag(std::move(tag)) {}

// The ordering tests are strict: with greater-than and an activation value of 3, 3 is inactive and
// 4 is active.
bool AchievementProperty::isActive() const {
    if (_test == AchievementsManager::GREATER_THAN) return value > _activationValue;
    if (_test == AchievementsManager::LESS_THAN) return value < _activationValue;
    if (_test == AchievementsManager::EQUALS_TO) return value == _activationValue;
    if (_test == AchievementsManager::NOT_EQUALS_TO) return value != _activationValue;
    return false;
}

}  // namespace app
