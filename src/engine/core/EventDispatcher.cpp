/*
 * Keeps listeners in one vector, in the order they were added, and delivers events to them, going
 * up the chain of bubble parents when an event bubbles. dispatchEvent fixes the chain and the
 * target, then runs invokeListeners on one dispatcher after another. Removal during a dispatch
 * only marks entries; compact() erases them once _dispatchDepth is back to 0, because the running
 * loops index into the vector.
 */
#include "engine/core/EventDispatcher.h"

#include <algorithm>

namespace engine {

EventDispatcher::EventDispatcher() : _alive(std::make_shared<bool>(true)) {}

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListener(const std::string& type, Listener listener, LifetimeToken owner) {
    add(type, std::move(listener), std::move(owner), false);
}

void EventDispatcher::once(const std::string& type, Listener listener, LifetimeToken owner) {
    add(type, std::move(listener), std::move(owner), true);
}

LifetimeToken EventDispatcher::lifetime() const {
    // Once the lifetime has ended the token is already expired, so add() refuses a listener tied
    // to it.
    return _lifetimeEnded ? LifetimeToken::expired() : _lifetime.token();
}

void EventDispatcher::endLifetime() {
    _lifetimeEnded = true;
    _lifetime.end();
}

void EventDispatcher::add(const std::string& type, Listener listener, LifetimeToken owner, bool once) {
    if (!listener || !owner.alive()) return;
    // Drop listeners whose owner died: a long-lived dispatcher (the stage, the runtime) that rarely
    // dispatches must not keep their closures, and what those hold, for ever.
    if (_dispatchDepth == 0) {
        std::erase_if(_entries, [](const Entry& e) { return e.removed || !e.owner.alive(); });
        _needsCompact = false;
    }
    _entries.push_back(Entry{type, std::make_shared<Listener>(std::move(listener)), std::move(owner), once});
}

void EventDispatcher::removeEventListeners(const std::string& type) {
    for (auto& e : _entries) {
        if (e.type == type && !e.removed) {
            e.removed = true;
            _needsCompact = true;
        }
    }
    compact();
}

void EventDispatcher::removeEventListeners() {
    for (auto& e : _entries) e.removed = true;
    _needsCompact = !_entries.empty();
    compact();
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return listenerCount(type) > 0;
}

int EventDispatcher::listenerCount(const std::string& type) const {
    int n = 0;
    for (const auto& e : _entries) {
        if (!e.removed && e.type == type && e.owner.alive()) ++n;
    }
    return n;
}

int EventDispatcher::listenerCount() const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [](const Entry& e) { return !e.removed && e.owner.alive(); }));
}

void EventDispatcher::compact() {
    // Entries are only erased outside dispatch so that indices stay valid while listeners run.
    if (_dispatchDepth > 0 || !_needsCompact) return;
    std::erase_if(_entries, [](const Entry& e) { return e.removed || !e.owner.alive(); });
    _needsCompact = false;
}

void EventDispatcher::invokeListeners(Event& event) {
    // Held outside the object, so it can still be tested after a listener has destroyed this
    // dispatcher. In that case the function returns without touching a member, not even the depth.
    std::weak_ptr<bool> alive = _alive;
    ++_dispatchDepth;
    const size_t count = _entries.size();  // listeners added now run from the next dispatch
    for (size_t i = 0; i < count; ++i) {
        Entry& e = _entries[i];
        if (e.removed || e.type != event.type()) continue;
        if (!e.owner.alive()) {
            e.removed = true;
            _needsCompact = true;
            continue;
        }
        // The listener may add others and make the vector reallocate, leaving `e` dangling. The
        // call therefore goes through this copy, and `e` is not used after it.
        std::shared_ptr<Listener> fn = e.fn;
        if (e.once) {
            e.removed = true;  // before the call, so a dispatch from inside it does not run it again
            _needsCompact = true;
        }
        (*fn)(event);
        if (alive.expired()) return;  // the listener destroyed this dispatcher
        if (event.stopsImmediatePropagation()) break;
    }
    // A dispatch nested in a listener brings the depth from 2 to 1, so its compact() does nothing;
    // the outermost one erases.
    --_dispatchDepth;
    compact();
}

void EventDispatcher::dispatchEvent(Event& event) {
    struct Link {
        EventDispatcher* dispatcher;
        std::shared_ptr<EventDispatcher> keep;
        std::weak_ptr<bool> alive;
    };
    std::vector<Link> chain;
    for (EventDispatcher* d = this; d; d = event.bubbles() ? d->bubbleParent() : nullptr) {
        // The whole route is collected before any listener runs, so changing parents during the
        // dispatch does not alter it. `keep` is null for a dispatcher that no shared_ptr owns;
        // `alive` then tells whether it still exists.
        chain.push_back(Link{d, d->weak_from_this().lock(), d->_alive});
        if (!event.bubbles()) break;
    }
    EventDispatcher* previousTarget = event._target;
    // An event dispatched again from inside a listener keeps its first target, and only the call
    // that set the target clears it.
    if (!event._target) event._target = this;
    for (auto& link : chain) {
        if (link.alive.expired()) break;
        event._currentTarget = link.dispatcher;
        link.dispatcher->invokeListeners(event);
        if (event.stopsPropagation()) break;
    }
    event._currentTarget = nullptr;
    if (!previousTarget) event._target = nullptr;
    (void)previousTarget;
}

void EventDispatcher::dispatchEventWith(const std::string& type, bool bubbles, std::any data) {
    Event event(type, bubbles, std::move(data));
    dispatchEvent(event);
}

}  // namespace engine
