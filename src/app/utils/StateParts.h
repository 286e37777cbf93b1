#pragma once

#include "engine/core/Lifetime.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace engine {
class Host;
}

namespace app {

/// Lets a part of the game that lives shorter than the run (a HUD, a level) add its key to
/// `dump state` for as long as it lives. The run hands its host over at start and takes it back
/// at its end; without one, adding does nothing.
class StateParts {
public:
    using Provider = std::function<nlohmann::json()>;

    StateParts() = delete;

    static void setHost(engine::Host* host);
    /// Adds `key`, dropped by the host once `owner` dies.
    static void add(const std::string& key, Provider provider, engine::LifetimeToken owner);
    /// Adds `key` for the whole run: the host drops it when it goes.
    static void add(const std::string& key, Provider provider);
};

}  // namespace app
