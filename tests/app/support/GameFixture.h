#pragma once

#include "app/Game.h"
#include "app/Mundora.h"
#include "app/game/GameContext.h"
#include "app/game/GlobalContent.h"
#include "app/game/LevelManager.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/geography/Geography.h"

#include "framework/display/FX.h"
#include "framework/display/KelvoScreen.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/FM.h"
#include "framework/utils/ScreenLoader.h"
#include "framework/utils/T.h"

#include "engine/core/Log.h"
#include "engine/core/Rng.h"
#include "engine/host/Host.h"
#include "engine/ui/ScreenNavigator.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The real game in the headless host, on the application directory of this build.
class GameFixture : public ::testing::Test {
protected:
    /// Where the game keeps its records.
    enum class DataDir {
        Shared,       ///< one directory under the test temp dir for every test of the process, kept
        FreshPerTest  ///< a directory named after the test, emptied at each boot and removed after
    };

    explicit GameFixture(std::string dataDirPrefix, DataDir kind)
        : _dataDirPrefix(std::move(dataDirPrefix)), _dataDirKind(kind) {}

    static void resetServices() {
        framework::ScreenLoader::destroyInstance();
        framework::SoundEngine::destroyInstance();
        framework::T::destroyInstance();
        framework::FM::destroyInstance();
        framework::FX::destroyInstance();
        app::Geography::destroyInstance();
        app::LevelManager::destroyInstance();
        app::AchievementsManager::destroyInstance();
        app::GlobalContent::reset();
        app::Game::services() = {};
        app::GameContext::endRun();
        engine::Rng::clearForced();
    }

    static std::string appDir() { return std::string(MUNDORA_BUILD_DIR) + "/"; }

    /// Where this test's game keeps its records (a fresh directory is only emptied by `boot`).
    std::filesystem::path recordsDir() const {
        // One directory per process: ctest runs every test in a process of its own, in parallel, and
        // two checkouts may run their suites on one machine at once.
        std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                    (_dataDirPrefix + "-" + std::to_string(static_cast<long>(::getpid())));
        if (_dataDirKind == DataDir::FreshPerTest)
            dir += std::string("-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                   std::to_string(::getpid());
        return dir;
    }

    /// The headless host's options on this test's records directory (a fixture may add its own).
    virtual engine::HostOptions options(int width, int height, const std::string& lang) const {
        engine::HostOptions o;
        o.headless = true;
        o.screenWidth = width;
        o.screenHeight = height;
        o.lang = lang;
        o.dataDir = recordsDir().string();
        return o;
    }

    /// Ends the game a previous boot started, then starts a new one; `beforeStart` runs between the
    /// entry's creation of the root and the root's arrival on the stage (where Game starts).
    void boot(int width = 1024, int height = 768, const std::string& lang = "en",
              const std::string& appDir = GameFixture::appDir(),
              const std::function<void(app::Game&)>& beforeStart = {}) {
        shutdown();
        engine::Log::clear();
        dataDir = recordsDir();
        if (_dataDirKind == DataDir::FreshPerTest) std::filesystem::remove_all(dataDir);
        host = std::make_unique<engine::Host>(options(width, height, lang));
        ASSERT_TRUE(host->ok()) << host->error();
        entry = std::make_unique<app::mundora>(*host, appDir);
        auto root = entry->createRoot();
        if (beforeStart) beforeStart(game());
        host->setRoot(root);
    }

    /// Takes the game off the stage, ends it and its host, and resets the services it set up.
    void shutdown() {
        if (host) host->setRoot(nullptr);
        entry.reset();
        host.reset();
        resetServices();
    }

    void TearDown() override {
        shutdown();
        if (_dataDirKind == DataDir::FreshPerTest && !dataDir.empty()) std::filesystem::remove_all(dataDir);
    }

    app::Game& game() { return *entry->game(); }
    engine::ScreenNavigator& nav() { return *game().navigator(); }
    std::string screen() {
        return entry && entry->game() && game().navigator() ? nav().activeScreenID() : std::string();
    }
    framework::ScreenLoader& loader() { return framework::ScreenLoader::instance(); }
    framework::SoundEngine& sound() { return framework::SoundEngine::instance(); }

    /// Advances frame by frame until the screen shows (false after `seconds`).
    /// The loading screen counts while its load runs; any other once the load ended.
    bool waitForScreen(const std::string& id, double seconds = 15) {
        const bool loadingScreen = id == app::Game::SCREEN_LOADING;
        const auto shown = [&] { return screen() == id && (loadingScreen || !loader().loading()); };
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (shown()) return true;
            host->advanceFrame();
        }
        return shown();
    }
    /// The game screen's identifier shows an empty screen, on the game screen's assets: for the tests
    /// of the flow and of the widgets, which need no level. Set after `boot`.
    static void useEmptyGameScreen() {
        app::Game::services().createScreen =
            [](const std::string& id) -> std::shared_ptr<engine::DisplayObject> {
            if (id != app::Game::SCREEN_GAME) return nullptr;
            return std::make_shared<framework::KelvoScreen>();
        };
    }
    void raise(const std::string& type, std::any data = {}, bool bubbles = true) {
        ASSERT_NE(nav().activeScreen(), nullptr);
        nav().activeScreen()->dispatchEventWith(type, bubbles, std::move(data));
        host->advanceFrame();
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::Host> host;
    std::unique_ptr<app::mundora> entry;

private:
    std::string _dataDirPrefix;
    DataDir _dataDirKind;
};
