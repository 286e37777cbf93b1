#pragma once

#include <optional>
#include <string>

namespace app {

/// A counter of the achievements service: a value, its initial value and the
/// condition ("value test activation") that makes it active.
class AchievementProperty {
public:
    AchievementProperty(std::string name, int initialValue, std::string test, int activationValue,
                        std::optional<std::string> tag);

    const std::string& name() const { return _name; }
    int initialValue() const { return _initialValue; }
    const std::string& test() const { return _test; }
    int activationValue() const { return _activationValue; }
    const std::optional<std::string>& tag() const { return _tag; }

    int value = 0;

    /// value > / < / == / != the activation value; false for any other test.
    bool isActive() const;
    /// Back to the initial value.
    void reset() { value = _initialValue; }

private:
    std::string _name;
    int _initialValue;
    std::string _test;
    int _activationValue;
    std::optional<std::string> _tag;
};

}  // namespace app
