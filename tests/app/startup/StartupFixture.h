#pragma once

#include "app/Game.h"
#include "app/Mundora.h"
#include "app/game/GlobalContent.h"
#include "app/game/display/MapCountries.h"
#include "app/game/geography/Geography.h"

#include "framework/sound/SoundEngine.h"
#include "framework/utils/FM.h"
#include "framework/utils/ScreenLoader.h"
#include "framework/utils/T.h"

#include "engine/core/Log.h"
#include "engine/core/Rng.h"
#include "engine/host/Host.h"
#include "engine/ui/ScreenNavigator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// The real game in the headless host on this build's application directory, with a say in what happens
// between the entry's creation of the root and the root's arrival on the stage (where Game starts).
class StartupFixture : public ::testing::Test {
protected:
    static void resetServices() {
        framework::ScreenLoader::destroyInstance();
        framework::SoundEngine::destroyInstance();
        framework::T::destroyInstance();
        framework::FM::destroyInstance();
        app::Geography::destroyInstance();
        app::GlobalContent::reset();
        app::Game::services() = {};
        engine::Rng::clearForced();
    }

    static engine::HostOptions options(int width, int height, const std::string& lang) {
        engine::HostOptions o;
        o.headless = true;
        o.screenWidth = width;
        o.screenHeight = height;
        o.lang = lang;
        o.dataDir = ::testing::TempDir() + "mundora-startup-data";
        return o;
    }

    static std::string appDir() { return std::string(MUNDORA_BUILD_DIR) + "/"; }

    void boot(int width = 1024, int height = 768, const std::string& lang = "en",
              const std::function<void(app::Game&)>& beforeStart = {}) {
        TearDown();
        engine::Log::clear();
        host = std::make_unique<engine::Host>(options(width, height, lang));
        ASSERT_TRUE(host->ok()) << host->error();
        entry = std::make_unique<app::mundora>(*host, appDir());
        auto root = entry->createRoot();
        if (beforeStart) beforeStart(game());
        host->setRoot(root);
    }

    void TearDown() override {
        if (host) host->setRoot(nullptr);
        entry.reset();
        host.reset();
        resetServices();
    }

    app::Game& game() { return *entry->game(); }
    engine::ScreenNavigator& nav() { return *game().navigator(); }
    std::string screen() { return entry && game().navigator() ? nav().activeScreenID() : std::string(); }
    framework::ScreenLoader& loader() { return framework::ScreenLoader::instance(); }
    app::MapCountries& art() { return app::MapCountries::instance(); }

    /// Advances frame by frame until the screen shows and its load is over (false after `seconds`);
    /// `eachFrame` sees every frame on the way.
    bool waitForScreen(const std::string& id, double seconds = 15,
                       const std::function<void()>& eachFrame = {}) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (eachFrame) eachFrame();
            if (screen() == id && !loader().loading()) return true;
            host->advanceFrame();
        }
        return screen() == id;
    }
    void raise(const std::string& type, std::any data = {}, bool bubbles = true) {
        ASSERT_NE(nav().activeScreen(), nullptr);
        nav().activeScreen()->dispatchEventWith(type, bubbles, std::move(data));
        host->advanceFrame();
    }

    std::unique_ptr<engine::Host> host;
    std::unique_ptr<app::mundora> entry;
};
