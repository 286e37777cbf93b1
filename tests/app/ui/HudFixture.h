#pragma once

#include "app/lifetime/LifetimeFixture.h"

#include "app/game/GlobalContent.h"
#include "app/game/display/Map.h"
#include "app/game/ui/GameHUD.h"

#include "framework/display/KelvoScreen.h"

#include "engine/core/Event.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

/// A screen for the HUD's tests alone: the world map on the game screen's assets, nothing else, so a
/// HUD can be put over it as the game screen does.
class HudPreviewScreen : public framework::KelvoScreen {
public:
    static constexpr const char* ID = "screenHudPreview";
    std::shared_ptr<app::Map> map;

protected:
    void initialize() override {
        map = std::make_shared<app::Map>();
        addChild(map);
    }
};

/// The real game in the headless host, started on the preview screen; at the end nothing of it may
/// be left (LifetimeFixture's check).
class HudFixture : public LifetimeFixture {
protected:
    HudFixture() : LifetimeFixture("mundora-hud-data") {}

    /// Starts the game on the preview screen and waits for it; false when it does not show.
    bool start(int width = 1024, int height = 768, const std::string& lang = "en") {
        engine::Rng::seed(7);
        GameFixture::boot(width, height, lang, appDir(), [](app::Game& g) {
            g.setFirstScreen(
                {.id = HudPreviewScreen::ID,
                 .item = framework::KelvoScreen::createNavigatorItem(
                     framework::KelvoScreen::factoryOf<HudPreviewScreen>()),
                 .assets = [] { return app::GlobalContent::ASSETS_DATA.at(app::Game::SCREEN_GAME); }});
        });
        return waitForScreen(HudPreviewScreen::ID);
    }

    HudPreviewScreen& preview() { return *dynamic_cast<HudPreviewScreen*>(nav().activeScreen()); }

    /// A new GameHUD in Game::hud, over the map, as the game screen makes it.
    std::shared_ptr<app::GameHUD> addHud() {
        auto hud = std::make_shared<app::GameHUD>();
        app::Game::hud = hud;
        preview().addChild(hud);
        return hud;
    }

    float W() const { return static_cast<float>(app::GlobalContent::STAGE_WIDTH); }
    float H() const { return static_cast<float>(app::GlobalContent::STAGE_HEIGHT); }

    /// Counts the events of a type that reach a dispatcher, for as long as the counter lives.
    struct Counter {
        int count = 0;
        std::vector<double> times;  ///< seconds of the game clock when each arrived
    };
    std::shared_ptr<Counter> count(engine::EventDispatcher& source, const std::string& type) {
        auto c = std::make_shared<Counter>();
        source.addEventListener(type, [weak = std::weak_ptr<Counter>(c)](engine::Event&) {
            if (auto counter = weak.lock()) {
                ++counter->count;
                counter->times.push_back(app::Game::gameClock().elapsedTime());
            }
        });
        return c;
    }

    /// Advances one frame at a time until `done` (false after `seconds`).
    template <class F>
    bool advanceUntil(F done, double seconds) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (done()) return true;
            host->advanceFrame();
        }
        return done();
    }

    static std::string shotDir() {
        const char* dir = std::getenv("MUNDORA_TEST_SHOTS");
        return dir ? std::string(dir) : ::testing::TempDir();
    }
};
