#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class EventDispatcher;
using ListenerId = std::uint64_t;

/// Move-only handle on one listener: disconnects when destroyed or on disconnect(). Safe when the
/// dispatcher died first.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<EventDispatcher> dispatcher, ListenerId id);
    ~Connection() { disconnect(); }
    Connection(Connection&& o) noexcept;
    Connection& operator=(Connection&& o) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void disconnect();
    /// Forget the listener without removing it.
    void release() {
        _dispatcher.reset();
        _id = 0;
    }
    bool connected() const;
    ListenerId id() const { return _id; }

private:
    std::weak_ptr<EventDispatcher> _dispatcher;
    ListenerId _id = 0;
};

}  // namespace engine
