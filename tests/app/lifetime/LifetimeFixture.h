#pragma once

#include "app/support/GameFixture.h"

#include "app/game/StoreAssets.h"

#include "engine/animation/AnimationClock.h"
#include "engine/assets/AssetStore.h"
#include "engine/core/Rng.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

/// What the running game holds that could outlive a screen: objects, clock entries, listeners on the
/// long-lived dispatchers, frame tasks, timers and the asset store's content.
struct Census {
    int displayObjects = 0;
    /// Disposed objects something still keeps alive (a cycle or a forgotten reference).
    int disposedAlive = 0;
    engine::AnimationClock::Census clock;
    int stageListeners = 0;
    int runtimeListeners = 0;
    int frameTasks = 0;
    int timers = 0;
    int textures = 0, atlases = 0, sounds = 0, objects = 0, fonts = 0;
    std::size_t assetBytes = 0;
    /// Live objects by class name, to say what leaked when a figure differs.
    std::map<std::string, int> byClass;

    bool sameObjectsAs(const Census& o) const {
        return displayObjects == o.displayObjects && clock == o.clock && stageListeners == o.stageListeners &&
               runtimeListeners == o.runtimeListeners && frameTasks == o.frameTasks && timers == o.timers;
    }
    bool sameAssetsAs(const Census& o) const {
        return textures == o.textures && atlases == o.atlases && sounds == o.sounds && objects == o.objects &&
               fonts == o.fonts && assetBytes == o.assetBytes;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Census& c) {
    out << "objects " << c.displayObjects << " (disposed but alive " << c.disposedAlive << "), tweens "
        << c.clock.tweens << ", delayed calls " << c.clock.delayedCalls << ", clocks " << c.clock.clocks
        << ", other animatables " << c.clock.others << ", stage listeners " << c.stageListeners
        << ", runtime listeners " << c.runtimeListeners << ", frame tasks " << c.frameTasks << ", timers "
        << c.timers << "; assets: textures " << c.textures << ", atlases " << c.atlases << ", sounds "
        << c.sounds << ", objects " << c.objects << ", fonts " << c.fonts << ", " << c.assetBytes << " bytes";
    return out;
}

/// The classes whose number of live objects differs between two censuses ("app::Hint +2").
inline std::string classDifference(const Census& before, const Census& after) {
    std::map<std::string, int> diff;
    for (const auto& [name, n] : after.byClass) diff[name] += n;
    for (const auto& [name, n] : before.byClass) diff[name] -= n;
    std::ostringstream out;
    for (const auto& [name, n] : diff)
        if (n != 0) out << name << (n > 0 ? " +" : " ") << n << "\n";
    return out.str();
}

// The real game in the headless host, on the application directory of this build; at the end nothing
// of it may be left.
class LifetimeFixture : public GameFixture {
protected:
    explicit LifetimeFixture(std::string dataDirPrefix = "mundora-lifetime-data")
        : GameFixture(std::move(dataDirPrefix), DataDir::Shared) {}

    void boot() {
        engine::Rng::seed(7);
        GameFixture::boot();
    }

    void SetUp() override { _liveAtStart = engine::DisplayObject::liveCount(); }

    void TearDown() override {
        GameFixture::TearDown();
        // With the host gone, nothing of the game may be left.
        std::map<std::string, int> left;
        engine::DisplayObject::forEachLive([&](const engine::DisplayObject& d) { ++left[d.className()]; });
        std::ostringstream names;
        for (const auto& [name, n] : left) names << name << " " << n << "\n";
        EXPECT_EQ(engine::DisplayObject::liveCount(), _liveAtStart) << "still alive after shutdown:\n"
                                                                    << names.str();
    }

    /// Advances frame by frame until the screen shows and its load is over (false after `seconds`).
    bool waitForScreen(const std::string& id, double seconds = 20) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (screen() == id && !loader().loading()) return true;
            host->advanceFrame();
        }
        return false;
    }
    /// Lets the screen's entrance animations and the clocks' finished entries run out.
    void settle(double seconds = 4) { host->advanceTime(seconds); }

    Census census() {
        Census c;
        c.displayObjects = engine::DisplayObject::liveCount();
        engine::DisplayObject::forEachLive([&](const engine::DisplayObject& d) {
            ++c.byClass[d.className()];
            if (d.isDisposed()) ++c.disposedAlive;
        });
        c.clock = host->stage().clock().census();
        c.stageListeners = host->stage().listenerCount();
        c.runtimeListeners = host->runtime().listenerCount();
        c.frameTasks = host->runtime().frameTaskCount();
        c.timers = host->runtime().runningTimerCount();
        if (auto store = std::dynamic_pointer_cast<app::StoreAssets>(app::GameContext::assets())) {
            const engine::AssetReport r = store->store().report();
            c.textures = r.textures.count;
            c.atlases = r.atlases.count;
            c.sounds = r.sounds.count;
            c.objects = r.objects.count;
            c.fonts = r.fonts.count;
            c.assetBytes = r.totalBytes();
        }
        return c;
    }

private:
    int _liveAtStart = 0;
};
