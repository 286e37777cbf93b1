#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Event.h"
#include "engine/core/Lifetime.h"

namespace engine {

using Listener = std::function<void(Event&)>;

/// Listeners by event type. Dispatch is safe against listeners that add or remove listeners (added ones
/// run from the next dispatch), and against a listener that disposes or releases the dispatcher: a
/// dispatcher owned by a shared_ptr is kept alive until its dispatch returns.
class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
public:
    EventDispatcher();
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Adds a listener; returns its id (never 0). The listener lives until removed or the dispatcher dies.
    ListenerId addEventListener(const std::string& type, Listener listener);
    /// Adds a listener tied to an owner: dropped (never called again) once the owner's token dies.
    /// This is how a listener capturing `this` of another object is written.
    ListenerId addEventListener(const std::string& type, Listener listener, LifetimeToken owner);
    /// Adds a listener and returns a move-only Connection that removes it when destroyed.
    [[nodiscard]] Connection connect(const std::string& type, Listener listener);

    void removeEventListener(ListenerId id);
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

protected:
    /// Expires when this dispatcher is destroyed (for code that calls out and must not touch `this` after).
    std::weak_ptr<bool> aliveFlag() const { return _alive; }

private:
    struct Entry {
        ListenerId id;
        std::string type;
        std::shared_ptr<Listener> fn;  // shared so a running listener survives its own removal
        LifetimeToken owner;
        bool removed = false;
    };
    void invokeListeners(Event& event);
    void compact();

    std::vector<Entry> _entries;
    int _dispatchDepth = 0;
    bool _needsCompact = false;
    std::shared_ptr<bool> _alive;
};

}  // namespace engine
