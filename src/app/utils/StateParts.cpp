/*
 * Forwards state providers to the host kept in one file-wide pointer.
 */
#include "app/utils/StateParts.h"

#include "engine/host/Host.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {
// Not owned. Keys added while it is null are dropped, not kept for a later host.
engine::Host* g_host = nullptr;
}

void StateParts::setHost(engine::Host* host) {
    g_host = host;
}

void StateParts::add(const std::string& key, Provider provider, engine::LifetimeToken owner) {
    if (g_host) g_host->addStateProvider(key, std::move(provider), std::move(owner));
}

void StateParts::add(const std::string& key, Provider provider) {
    if (g_host) g_host->addStateProvider(key, std::move(provider));
}

}  // namespace app
