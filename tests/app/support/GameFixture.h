#pragma once

#include "app/Game.h"
#include "app/Mundora.h"
#include "app/game/GlobalContent.h"
#include "app/game/LevelManager.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/geography/Geography.h"

#include "framework/display/FX.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/FM.h"
#include "framework/utils/ScreenLoader.h"
#include "framework/utils/T.h"

#include "engine/core/Log.h"
#include "engine/core/Rng.h"
#include "engine/host/Host.h"
#include "engine/ui/ScreenNavigator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <any>
#include <filesystem>
#include <memory>
#include <string>

// The real game in the headless host, on the application directory of this build.
class GameFixture : public ::testing::Test {
protected:
    /// Where the game keeps its records.
    enum class DataDir {
        Shared,       ///< one directory under the test temp dir for every test, kept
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
        engine::Rng::clearForced();
    }

    void boot(int width = 1024, int height = 768, const std::string& lang = "en",
              const std::string& appDir = std::string(MUNDORA_BUILD_DIR) + "/") {
        resetServices();
        engine::Log::clear();
        dataDir = std::filesystem::path(::testing::TempDir()) / _dataDirPrefix;
        if (_dataDirKind == DataDir::FreshPerTest) {
            dataDir += std::string("-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::filesystem::remove_all(dataDir);
        }
        engine::HostOptions options;
        options.headless = true;
        options.screenWidth = width;
        options.screenHeight = height;
        options.lang = lang;
        options.dataDir = dataDir.string();
        host = std::make_unique<engine::Host>(options);
        ASSERT_TRUE(host->ok()) << host->error();
        entry = std::make_unique<app::mundora>(*host, appDir);
        host->setRoot(entry->createRoot());
    }

    void TearDown() override {
        if (host) host->setRoot(nullptr);
        entry.reset();
        host.reset();
        resetServices();
        if (_dataDirKind == DataDir::FreshPerTest && !dataDir.empty()) std::filesystem::remove_all(dataDir);
    }

    app::Game& game() { return *entry->game(); }
    engine::ScreenNavigator& nav() { return *game().navigator(); }
    std::string screen() { return game().navigator() ? nav().activeScreenID() : std::string(); }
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
