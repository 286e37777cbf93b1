#pragma once

#include <memory>

namespace engine {

/// A weak handle on an owner's life. Listeners, tweens, delayed calls, timers and frame tasks that
/// call into an object are tied to its token: once the owner ends its Lifetime (dispose or
/// destruction), they are dropped without being called. Tokens only come from a Lifetime, so nothing
/// can be tied to no owner and no removal can be forgotten.
class LifetimeToken {
public:
    /// A token whose owner is already gone (the lifetime of a disposed object).
    static LifetimeToken expired() { return LifetimeToken(std::weak_ptr<const void>()); }

    /// True while the owner lives.
    bool alive() const { return !_weak.expired(); }
    /// Identity of the owner, for removal by owner; nullptr once it ended.
    const void* key() const { return _weak.lock().get(); }

private:
    friend class Lifetime;
    explicit LifetimeToken(std::weak_ptr<const void> w) : _weak(std::move(w)) {}

    std::weak_ptr<const void> _weak;
};

/// Held by value by any object that others call back into. end() (or destruction) invalidates every
/// token handed out; a later token() starts a new life. A Lifetime of its own also scopes listeners
/// and calls shorter than their owner's life: end it to drop them all.
class Lifetime {
public:
    Lifetime() : _alive(std::make_shared<char>(0)) {}
    ~Lifetime() = default;
    Lifetime(const Lifetime&) : _alive(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    LifetimeToken token() const {
        if (!_alive) _alive = std::make_shared<char>(0);
        return LifetimeToken(std::weak_ptr<const void>(_alive));
    }
    void end() { _alive.reset(); }
    bool ended() const { return !_alive; }

private:
    mutable std::shared_ptr<char> _alive;
};

}  // namespace engine
