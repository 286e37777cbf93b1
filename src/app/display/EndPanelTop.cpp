/*
 * Holds what the end-of-level summary panels share, together with a table from panel name to the
 * factory that builds it. Gameplays fill the table through add; create turns a level's class name
 * into a panel name, looks up the factory and runs it. The panel built reports its end through
 * _dispatchEnd, which raises the completion event a single time.
 */
#include "app/display/EndPanelTop.h"

#include "engine/core/Log.h"

#include <map>

namespace app {

namespace {

// A local static is built on first use, so add also works from another file's static initialiser,
// whatever order those run in.
std::map<std::string, EndPanelTop::Factory>& registry() {
    static std::map<std::string, EndPanelTop::Factory> table;
    return table;
}

}  // namespace

EndPanelTop::EndPanelTop() {
    setTouchable(false);
}

EndPanelTop::~EndPanelTop() = default;

void EndPanelTop::fadeIn() {}

void EndPanelTop::_dispatchEnd() {
    // The popup arms its buttons on the first one; a second would arm nothing new.
    if (_complete) return;
    // Set before the event goes out, so a listener that reads complete() or causes another
    // _dispatchEnd finds the panel already finished.
    _complete = true;
    dispatchEventWith(SCORE_DISPLAY_COMPLETE);
}

std::string EndPanelTop::nameFor(const std::string& levelClassName) {
    return levelClassName + NAME_SUFFIX;
}

void EndPanelTop::add(const std::string& panelName, Factory factory) {
    registry()[panelName] = std::move(factory);
}

void EndPanelTop::remove(const std::string& panelName) {
    registry().erase(panelName);
}

bool EndPanelTop::has(const std::string& panelName) {
    return registry().count(panelName) != 0;
}

const EndPanelTop::Factory* EndPanelTop::factory(const std::string& panelName) {
    auto it = registry().find(panelName);
    // An empty std::function counts as not found, since calling one would throw.
    return it == registry().end() || !it->second ? nullptr : &it->second;
}

std::vector<std::string> EndPanelTop::names() {
    std::vector<std::string> out;
    for (const auto& [name, fn] : registry()) out.push_back(name);
    return out;
}

std::shared_ptr<EndPanelTop> EndPanelTop::create(const std::string& levelClassName, Level& level) {
    const std::string name = nameFor(levelClassName);
    // A copy: a factory may register others while it runs.
    const Factory* found = factory(name);
    const Factory make = found ? *found : Factory();
    std::shared_ptr<EndPanelTop> panel = make ? make(level) : nullptr;
    if (!panel) engine::Log::warning("End of level: no summary panel " + name);
    return panel;
}

}  // namespace app
