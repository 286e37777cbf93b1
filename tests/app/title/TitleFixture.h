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

#include <filesystem>
#include <memory>
#include <string>

// The real game in the headless host, on this build's application directory, with a fresh data
// directory per test.
class TitleFixture : public ::testing::Test {
protected:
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

    void boot(int width = 1024, int height = 768) {
        resetServices();
        engine::Log::clear();
        dataDir =
            std::filesystem::path(::testing::TempDir()) /
            ("mundora-title-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
        engine::HostOptions options;
        options.headless = true;
        options.screenWidth = width;
        options.screenHeight = height;
        options.lang = "en";
        options.dataDir = dataDir.string();
        host = std::make_unique<engine::Host>(options);
        ASSERT_TRUE(host->ok()) << host->error();
        entry = std::make_unique<app::mundora>(*host, std::string(MUNDORA_BUILD_DIR) + "/");
        host->setRoot(entry->createRoot());
    }

    void TearDown() override {
        if (host) host->setRoot(nullptr);
        entry.reset();
        host.reset();
        resetServices();
        std::filesystem::remove_all(dataDir);
    }

    app::Game& game() { return *entry->game(); }
    std::string screen() { return game().navigator() ? game().navigator()->activeScreenID() : std::string(); }

    /// Frame by frame until the screen shows and its load has ended.
    bool waitForScreen(const std::string& id, double seconds = 15) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (screen() == id && !framework::ScreenLoader::instance().loading()) return true;
            host->advanceFrame();
        }
        return false;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::Host> host;
    std::unique_ptr<app::mundora> entry;
};
