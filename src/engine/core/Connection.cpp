/*
 * Ties one listener's removal to a movable handle that refers to its dispatcher weakly, so the
 * handle never keeps the dispatcher alive; an id of 0 means it holds no listener.
 */
#include "engine/core/Connection.h"

#include "engine/core/EventDispatcher.h"

namespace engine {

Connection::Connection(std::weak_ptr<EventDispatcher> dispatcher, ListenerId id)
    : _dispatcher(std::move(dispatcher)), _id(id) {}

Connection::Connection(Connection&& o) noexcept : _dispatcher(std::move(o._dispatcher)), _id(o._id) {
    // Moving empties the weak pointer but leaves the integer as it was.
    o._id = 0;
}

Connection& Connection::operator=(Connection&& o) noexcept {
    if (this != &o) {
        disconnect();
        _dispatcher = std::move(o._dispatcher);
        _id = o._id;
        o._id = 0;
    }
    return *this;
}

void Connection::disconnect() {
    if (auto d = _dispatcher.lock()) d->removeEventListener(_id);
    _dispatcher.reset();
    _id = 0;
}

bool Connection::connected() const {
    return _id != 0 && !_dispatcher.expired();
}

}  // namespace engine
