#pragma once

#include "ProbeMinigame.h"

#include "app/support/GameFixture.h"
#include "app/support/ProbeCatalogue.h"
#include "app/support/ProbeGameplay.h"

#include "app/MinigameShortcut.h"
#include "app/game/GameContext.h"
#include "app/minigames/baseball/MiniGameBaseball.h"
#include "app/screens/ScreenMinigame.h"
#include "app/screens/pause/PauseMenu.h"
#include "app/tuto/ITutoManager.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace minigames {

/// Indexes of the levels of `catalogue()`.
constexpr int BASEBALL_AFTER = 0;  ///< followed by Baseball
constexpr int UNKNOWN_AFTER = 1;   ///< names a minigame nobody plays
constexpr int PROBE_AFTER = 2;     ///< followed by the tests' minigame
constexpr int LAST = 3;            ///< the last level names Baseball too: never played

/// The level tests' catalogue, every level played with the tests' gameplay, with minigames after some.
inline nlohmann::json catalogue() {
    nlohmann::json c = probe::catalogue();
    auto& levels = c["levels"];
    for (auto& level : levels) {
        level["gameplay"] = ProbeLevel::GAMEPLAY;
        level.erase("duration");
    }
    levels[BASEBALL_AFTER]["minigame"] = "Baseball";
    levels[UNKNOWN_AFTER]["minigame"] = "Cricket";
    levels[PROBE_AFTER]["minigame"] = ProbeMinigame::NAME;
    levels[LAST]["minigame"] = "Baseball";
    return c;
}

/// A script of this directory's data.
inline std::string script(const std::string& name) {
    std::ifstream in(std::filesystem::path(MUNDORA_TEST_DATA_DIR) / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Tutorials as the tutorials' manager will answer them: "MiniGameBaseball" is available until the
/// progress record lists it as finished. Only the minigame's name is answered.
class BaseballTutoAvailable : public app::ITutoManager {
public:
    bool isAvailable(const std::string& name) const override {
        return name == app::MiniGameBaseball::TUTO_NAME &&
               (!app::LevelManager::hasInstance() || app::LevelManager::instance().isTutorialAvailable(name));
    }
    std::shared_ptr<app::Tuto> createTuto(const std::string&) override { return nullptr; }
};

}  // namespace minigames

// The real game in the headless host, entered by `--minigame NAME` or by `--level N` on the
// catalogue above, from a fresh records directory.
class MinigameFixture : public GameFixture {
protected:
    MinigameFixture() : GameFixture(probe::processUnique("mundora-minigame-data"), DataDir::FreshPerTest) {}

    void SetUp() override { ProbeMinigame::install(); }

    void TearDown() override {
        GameFixture::TearDown();
        ProbeMinigame::uninstall();
        ProbeLevel::uninstall();
        app::ITutoManager::install(nullptr);
    }

    engine::HostOptions options(int width, int height, const std::string& lang) const override {
        engine::HostOptions o = GameFixture::options(width, height, lang);
        o.level = _level;
        o.minigame = _minigame;
        if (_fps) o.fps = *_fps;
        return o;
    }

    /// `mundora --minigame name` on a fresh progress record; `beforeStart` runs before Game starts.
    void bootMinigame(const std::string& name = "Baseball", int width = 1024, int height = 768,
                      const std::string& lang = "en", const std::function<void()>& beforeStart = {}) {
        _level.reset();
        _minigame = name;
        boot(width, height, lang, appDir(), [this, beforeStart](app::Game&) {
            probe::writeProgress(recordsDir(), probe::progress(0));
            if (beforeStart) beforeStart();
        });
    }
    /// `mundora --minigame name`, until the minigame screen shows.
    void openMinigame(const std::string& name = "Baseball", int width = 1024, int height = 768,
                      const std::string& lang = "en", const std::function<void()>& beforeStart = {}) {
        bootMinigame(name, width, height, lang, beforeStart);
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_MINIGAME, 30)) << "screen " << screen();
        ASSERT_NE(minigameScreen(), nullptr);
    }
    /// `mundora --level index` on the catalogue above, unlocked up to it.
    void bootLevel(int index) {
        _minigame.reset();
        _level = index;
        boot(1024, 768, "en", appDir(), [this, index](app::Game&) {
            probe::writeProgress(recordsDir(), probe::progress(index));
            app::LevelManager::prepare(minigames::catalogue(), nullptr);
            ProbeLevel::install();
        });
    }
    void setFps(int fps) { _fps = fps; }

    app::ScreenMinigame* minigameScreen() const { return app::ScreenMinigame::current(); }
    app::MiniGameBaseball* baseball() const {
        return minigameScreen() ? dynamic_cast<app::MiniGameBaseball*>(minigameScreen()->minigame())
                                : nullptr;
    }
    ProbeMinigame* probeGame() const {
        return minigameScreen() ? dynamic_cast<ProbeMinigame*>(minigameScreen()->minigame()) : nullptr;
    }
    nlohmann::json state() const { return host->state(); }
    nlohmann::json minigameState() const { return host->state()["minigame"]; }
    std::string phase() const {
        const nlohmann::json m = minigameState();
        return m.is_object() ? m["phase"].get<std::string>() : std::string();
    }
    app::PauseMenu* menu() { return dynamic_cast<app::PauseMenu*>(game().pauseMenu()); }

    /// Advances frame by frame until `done` (false after `seconds`).
    bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (done()) return true;
            host->advanceFrame();
        }
        return done();
    }
    bool waitForPhase(const std::string& wanted, double seconds = 10) {
        return waitUntil([&] { return phase() == wanted; }, seconds);
    }
    /// Runs a script on the running game; its error output on failure.
    void run(const std::string& text) {
        std::ostringstream out, err;
        ASSERT_EQ(host->runScriptText(text, out, err), 0) << err.str();
    }

private:
    std::optional<int> _level;
    std::optional<std::string> _minigame;
    std::optional<int> _fps;
};
