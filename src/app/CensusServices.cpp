/*
 * Registers a "census" state provider on a host, which reports as JSON how much is alive at the
 * moment of the query. Each query walks the live display objects anew, then adds the animation
 * clock's counts, the listener, task and timer counts of the stage and runtime, and the byte
 * totals for textures and sounds. Nothing is kept between queries, so two of them taken around an
 * action can be compared to see what it left behind.
 */
#include "app/CensusServices.h"

#include "app/game/GameContext.h"
#include "app/game/StoreAssets.h"

#include "engine/animation/AnimationClock.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/ResourceCounters.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace app {

void installCensusState(engine::Host& host) {
    // The host's own provider: it goes with the host, and reads only what the host and the context
    // hold at the moment it is asked.
    host.addStateProvider("census", [&host]() -> nlohmann::json {
        std::map<std::string, int> byClass;
        int disposedAlive = 0;
        // An object that is disposed but still alive is counted in both places: under its class
        // and in disposedAlive.
        engine::DisplayObject::forEachLive([&](const engine::DisplayObject& d) {
            ++byClass[d.className()];
            if (d.isDisposed()) ++disposedAlive;
        });
        const engine::AnimationClock::Census clock = host.stage().clock().census();
        nlohmann::json c = {
            {"displayObjects", engine::DisplayObject::liveCount()},
            {"disposedAlive", disposedAlive},
            {"tweens", clock.tweens},
            {"delayedCalls", clock.delayedCalls},
            {"clocks", clock.clocks},
            {"animatables", clock.others},
            {"stageListeners", host.stage().listenerCount()},
            {"runtimeListeners", host.runtime().listenerCount()},
            {"frameTasks", host.runtime().frameTaskCount()},
            {"timers", host.runtime().runningTimerCount()},
            {"textureBytes", engine::ResourceCounters::textureBytes()},
            {"soundBytes", engine::ResourceCounters::soundBytes()},
            {"byClass", byClass},
            {"assets", nullptr},
        };
        // The cast gives null when there are no assets or they are of another kind. "assets" then
        // stays null, which a reader can tell apart from a store that reports zero counts.
        if (auto store = std::dynamic_pointer_cast<StoreAssets>(GameContext::assets())) {
            const engine::AssetReport r = store->store().report();
            c["assets"] = {{"textures", r.textures.count}, {"atlases", r.atlases.count},
                           {"sounds", r.sounds.count},     {"objects", r.objects.count},
                           {"fonts", r.fonts.count},       {"bytes", r.totalBytes()}};
        }
        return c;
    });
}

}  // namespace app
