#pragma once

#include <memory>

namespace engine {

/// A weak handle on an owner's life. Listeners, tweens, delayed calls and timers that call into an
/// object are tied to its token: once the owner ends its Lifetime (dispose or destruction), they are
/// dropped without being called. A default-constructed token is "untied" and always alive.
class LifetimeToken {
public:
    LifetimeToken() = default;
    explicit LifetimeToken(std::weak_ptr<const void> w) : _weak(std::move(w)), _tied(true) {}

    /// True while the owner lives (always true for an untied token).
    bool alive() const { return !_tied || !_weak.expired(); }
    bool tied() const { return _tied; }
    /// Identity of the owner, for removal by owner; nullptr when untied or ended.
    const void* key() const { return _tied ? _weak.lock().get() : nullptr; }

private:
    std::weak_ptr<const void> _weak;
    bool _tied = false;
};

/// Held by value by any object that others call back into. end() (or destruction) invalidates every
/// token handed out; a later token() starts a new life.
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
