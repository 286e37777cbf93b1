/*
 * Answers questions about the running game by walking the display tree from the stage and by
 * calling the registered state providers. The three find methods share one depth-first search and
 * differ in the condition they pass to it. state() runs the providers whose owners are alive and
 * fills in "screen" through activeScreenID() if none of them supplied it. With no stage set,
 * searches find nothing and the tree dump is empty.
 */
#include "engine/host/Inspector.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "engine/ui/ScreenNavigator.h"

namespace engine {

namespace {

// Climbs from the object to the root, since a hidden, fully transparent or untouchable ancestor
// rules out everything below it. A visible button in a container with alpha 0 is therefore not
// shown.
bool effectivelyShown(const DisplayObject* d, bool needTouchable) {
    for (; d; d = d->parent()) {
        if (!d->visible() || d->alpha() <= 0) return false;
        if (needTouchable && !d->touchable()) return false;
    }
    return true;
}

// Tests an object before its children and goes on past those that fail. As visibility is part of
// the condition, a hidden "play" early in the tree does not mask a shown "play" further on.
template <class Pred>
DisplayObject* findFirst(DisplayObject* d, const Pred& pred) {
    if (!d) return nullptr;
    if (pred(d)) return d;
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(d)) {
        for (int i = 0; i < c->numChildren(); ++i) {
            if (DisplayObject* r = findFirst(c->getChildAt(i), pred)) return r;
        }
    }
    return nullptr;
}

// Rounds to three decimals to keep dumps short: 0.12345 becomes 0.123. The stream's default of six
// significant digits still applies, so 1234.567 prints as 1234.57.
std::string fmt(float v) {
    std::ostringstream s;
    s << std::round(v * 1000) / 1000;
    return s.str();
}

void dumpObject(const DisplayObject* d, int depth, std::ostringstream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << d->className() << " name=\"" << d->name()
        << "\" x=" << fmt(d->x()) << " y=" << fmt(d->y()) << " scaleX=" << fmt(d->scaleX())
        << " scaleY=" << fmt(d->scaleY()) << " alpha=" << fmt(d->alpha())
        << " visible=" << (d->visible() ? "true" : "false") << "\n";
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(d)) {
        for (auto& child : c->children()) dumpObject(child.get(), depth + 1, out);
    }
}

}  // namespace

Inspector::Inspector() = default;
Inspector::~Inspector() = default;

DisplayObject* Inspector::findObject(const std::string& name) const {
    return findFirst(_stage,
                     [&](DisplayObject* d) { return d->name() == name && effectivelyShown(d, true); });
}

DisplayObject* Inspector::findVisibleObject(const std::string& name) const {
    return findFirst(_stage,
                     [&](DisplayObject* d) { return d->name() == name && effectivelyShown(d, false); });
}

DisplayObject* Inspector::findAnyObject(const std::string& name) const {
    return findFirst(_stage, [&](DisplayObject* d) { return d->name() == name; });
}

int Inspector::addStateProvider(const std::string& key, StateProvider provider, LifetimeToken owner) {
    // Drops entries whose owner has gone before adding, so the list does not pile up dead
    // providers. Ids keep counting up and are not reused after a removal.
    std::erase_if(_providers, [](const Provider& p) { return !p.owner.alive(); });
    int id = _nextProvider++;
    _providers.push_back(Provider{id, key, std::move(provider), std::move(owner)});
    return id;
}

void Inspector::removeStateProvider(int id) {
    std::erase_if(_providers, [id](const Provider& p) { return p.id == id; });
}

nlohmann::json Inspector::state() const {
    nlohmann::json j = nlohmann::json::object();
    auto providers = _providers;  // a provider may register or remove others
    for (auto& p : providers) {
        // Checked just before each call because an earlier provider may have ended the life of a
        // later one's owner.
        if (!p.owner.alive()) continue;
        try {
            // Two live providers with the same key write to the same place and the later one wins.
            // An empty function gives null.
            j[p.key] = p.fn ? p.fn() : nullptr;
        } catch (const std::exception& e) {
            j[p.key] = std::string("error: ") + e.what();
        }
    }
    if (!j.contains("screen")) {
        std::string id = activeScreenID();
        j["screen"] = id.empty() ? nlohmann::json(nullptr) : nlohmann::json(id);
    }
    return j;
}

std::string Inspector::activeScreenID() const {
    for (auto& p : _providers) {
        // The first live "screen" provider settles the answer; if its value is not a string the
        // result is "" and the navigator is not consulted.
        if (p.key != "screen" || !p.fn || !p.owner.alive()) continue;
        nlohmann::json v = p.fn();
        return v.is_string() ? v.get<std::string>() : "";
    }
    auto* nav = dynamic_cast<ScreenNavigator*>(
        findFirst(_stage, [](DisplayObject* d) { return dynamic_cast<ScreenNavigator*>(d) != nullptr; }));
    return nav ? nav->activeScreenID() : "";
}

std::string Inspector::dumpTree() const {
    std::ostringstream out;
    if (_stage) dumpObject(_stage, 0, out);
    return out.str();
}

}  // namespace engine
