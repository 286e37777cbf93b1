#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Lifetime.h"

namespace engine {

using Listener = std::function<void(Event&)>;

/// Listeners by event type, each tied to an owner's lifetime. Dispatch is safe against listeners that
/// add or remove listeners (added ones run from the next dispatch), and against a listener that
/// disposes or releases the dispatcher: a dispatcher owned by a shared_ptr is kept alive until its
/// dispatch returns.
class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
public:
    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Adds a listener tied to an owner: it is dropped, never to be called again, once the owner's
    /// token expires. Tie it to what the listener calls into: the lifetime() of the object whose `this`
    /// it captures (a listener on oneself: one's own lifetime()), an engine::Lifetime member of any
    /// other class, or a Lifetime of its own that is ended to stop listening sooner.
    void addEventListener(const std::string& type, Listener listener, LifetimeToken owner);
    /// The same, removed before its first call: it runs at most once.
    void once(const std::string& type, Listener listener, LifetimeToken owner);

    /// Removes every listener of a type.
    void removeEventListeners(const std::string& type);
    /// Removes every listener.
    void removeEventListeners();
    bool hasEventListener(const std::string& type) const;
    int listenerCount(const std::string& type) const;
    /// Listeners of every type that can still be called (removed ones and dead owners' not counted).
    int listenerCount() const;

    /// Dispatches to this object's listeners then, when the event bubbles, to the bubble parents.
    void dispatchEvent(Event& event);
    void dispatchEventWith(const std::string& type, bool bubbles = false, std::any data = {});

    /// Next object of the bubbling chain (the display parent for display objects).
    virtual EventDispatcher* bubbleParent() const { return nullptr; }

    /// Token of this dispatcher's life: expires when it is destroyed, or when endLifetime() is called
    /// (display objects: when disposed).
    LifetimeToken lifetime() const;

protected:
    /// Ends lifetime() for good: every listener, tween and call tied to it is dropped.
    void endLifetime();
    /// Expires when this dispatcher is destroyed (for code that calls out and must not touch `this` after).
    std::weak_ptr<bool> aliveFlag() const { return _alive; }

private:
    struct Entry {
        std::string type;
        std::shared_ptr<Listener> fn;  // shared so a running listener survives its own removal
        LifetimeToken owner;
        bool once = false;
        bool removed = false;
    };
    void add(const std::string& type, Listener listener, LifetimeToken owner, bool once);
    void invokeListeners(Event& event);
    void compact();

    std::vector<Entry> _entries;
    int _dispatchDepth = 0;
    bool _needsCompact = false;
    std::shared_ptr<bool> _alive;
    Lifetime _lifetime;
    bool _lifetimeEnded = false;
};

}  // namespace engine
