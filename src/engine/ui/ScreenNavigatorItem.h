#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class DisplayObject;
class Event;

/// How a ScreenNavigator builds a screen and answers the events it raises: an event type maps to a
/// screen id to show, or to a function called with the event.
struct ScreenNavigatorItem {
    using Handler = std::variant<std::string, std::function<void(Event&)>>;
    std::function<std::shared_ptr<DisplayObject>()> factory{};
    std::map<std::string, Handler> events{};
};

}  // namespace engine
