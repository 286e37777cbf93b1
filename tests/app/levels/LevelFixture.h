#pragma once

#include "app/support/GameFixture.h"
#include "app/support/ProbeCatalogue.h"
#include "app/support/ProbeGameplay.h"

#include "app/LevelShortcut.h"
#include "app/display/EndLevelPopup.h"
#include "app/game/ui/GameHUD.h"
#include "app/screens/screen_game/ScreenGame.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

// The real game in the headless host on the catalogue of the tests, entered by `--level N` from a
// fresh records directory holding the given progress.
class LevelFixture : public GameFixture {
protected:
    LevelFixture() : GameFixture(probe::processUnique("mundora-level-data"), DataDir::FreshPerTest) {}

    void TearDown() override {
        GameFixture::TearDown();
        ProbeLevel::uninstall();
    }

    engine::HostOptions options(int width, int height, const std::string& lang) const override {
        engine::HostOptions o = GameFixture::options(width, height, lang);
        o.level = _level;
        return o;
    }

    /// Boots with `--level index` (none: the title) on `progress`.
    void bootLevel(std::optional<int> index, const nlohmann::json& progress, int width = 1024,
                   int height = 768, const std::string& lang = "en") {
        _level = index;
        boot(width, height, lang, appDir(), [this, progress](app::Game&) {
            probe::writeProgress(recordsDir(), progress);
            app::LevelManager::prepare(probe::catalogue(), nullptr);
            ProbeLevel::install();
        });
    }
    /// Boots into level `index` (unlocked up to it, `scores` stored) and waits for its screen.
    void enter(int index, const std::vector<int>& scores = {}, int width = 1024, int height = 768,
               const std::string& lang = "en") {
        bootLevel(index, probe::progress(std::max(index, 0), scores), width, height, lang);
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME, 30)) << "screen " << screen();
    }

    app::ScreenGame* gameScreen() const { return app::ScreenGame::current(); }
    ProbeLevel* probeLevel() const {
        return gameScreen() ? dynamic_cast<ProbeLevel*>(gameScreen()->level()) : nullptr;
    }
    std::string phase() const {
        return gameScreen() ? app::ScreenGame::phaseName(gameScreen()->phase()) : std::string();
    }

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

    /// From the screen's arrival to play: the fade-in, READY?/GO!.
    void reachPlay() { ASSERT_TRUE(waitForPhase("playing", 10)) << "phase " << phase(); }
    /// Taps the probe's buttons: `right` right answers, then wrong ones up to the three questions.
    void answer(int right) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(host->tapObject(i < right ? "probeRight" : "probeWrong"));
    }
    /// Waits until the popup's buttons act.
    void reachArmedPopup() {
        ASSERT_TRUE(waitUntil(
            [&] { return app::EndLevelPopup::current() && app::EndLevelPopup::current()->armed(); }, 10))
            << "phase " << phase();
    }
    nlohmann::json state() const { return host->state(); }

private:
    std::optional<int> _level;
};
