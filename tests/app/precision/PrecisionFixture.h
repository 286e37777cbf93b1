#pragma once

// The precision level played through the real game in the headless host: the shipped catalogue (or
// a copy of it changed by the test), entered by `--level N` from a fresh records directory whose
// progress record unlocks that level.

#include "app/support/GameFixture.h"
#include "app/support/ProbeCatalogue.h"

#include "app/display/EndLevelPopup.h"
#include "app/events/MapTouchEvent.h"
#include "app/game/display/Map.h"
#include "app/game/display/Zoom.h"
#include "app/game/levels/precision_level/PrecisionLevel.h"
#include "app/game/levels/precision_level/PrecisionLevelScore.h"
#include "app/game/ui/GameHUD.h"
#include "app/game/ui/TimeBar.h"
#include "app/screens/screen_game/ScreenGame.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

class PrecisionFixture : public GameFixture {
protected:
    /// The first precision level of the shipped catalogue.
    static constexpr int LEVEL = 2;

    PrecisionFixture() : GameFixture("mundora-precision-data", DataDir::FreshPerTest) {}

    engine::HostOptions options(int width, int height, const std::string& lang) const override {
        engine::HostOptions o = GameFixture::options(width, height, lang);
        o.level = LEVEL;
        return o;
    }

    /// The shipped catalogue, as the game reads it.
    static nlohmann::json shippedCatalogue() {
        std::ifstream in(std::filesystem::path(appDir()) / "data/game/levels/levels.json");
        return nlohmann::json::parse(in, nullptr, false);
    }

    /// Boots into the precision level (its record changed by `tweak`) and waits for its first question.
    void enter(const std::function<void(nlohmann::json&)>& tweak = {}, int width = 1024, int height = 768,
               const std::string& lang = "en", const std::function<void()>& beforeStart = {}) {
        nlohmann::json catalogue = shippedCatalogue();
        ASSERT_TRUE(catalogue.is_object());
        if (tweak) tweak(catalogue["levels"][LEVEL]);
        boot(width, height, lang, appDir(), [this, catalogue, beforeStart](app::Game&) {
            probe::writeProgress(recordsDir(), probe::progress(LEVEL, {3, 3}, LEVEL));
            app::LevelManager::prepare(catalogue, nullptr);
            if (beforeStart) beforeStart();
        });
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME, 30)) << "screen " << screen();
        ASSERT_NE(level(), nullptr);
        ASSERT_TRUE(waitForQuestion(15)) << "no question";
    }

    app::ScreenGame* gameScreen() const { return app::ScreenGame::current(); }
    app::PrecisionLevel* level() const {
        return gameScreen() ? dynamic_cast<app::PrecisionLevel*>(gameScreen()->level()) : nullptr;
    }
    app::Map& map() const { return *gameScreen()->map(); }
    app::Zoom& zoomer() const { return *map().zoomer(); }
    app::GameHUD& hud() const { return *gameScreen()->hud(); }
    nlohmann::json levelState() const { return host->state()["level"]; }

    bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (done()) return true;
            host->advanceFrame();
        }
        return done();
    }
    bool waitForQuestion(double seconds = 10) {
        return waitUntil([&] { return level() && level()->waitingForAnswer(); }, seconds);
    }
    /// Advances whole frames for `seconds`.
    void run(double seconds) { host->advanceTime(seconds); }

    /// The asked country's reference position on the stage now.
    engine::Point target() const { return *level()->target(); }
    /// A real tap (the map art and the display tree) at a stage point.
    void tap(engine::Point p) { host->tap(p.x, p.y); }
    /// The map's tap as the map raises it, for points and countries the data makes hard to reach.
    void mapTouch(engine::Point p, std::optional<std::string> country) {
        app::MapTouchEvent touched(app::Map::GAME_MAP_TOUCHED, p, std::move(country));
        map().dispatchEvent(touched);
    }
    /// The map lies at its base view.
    bool atBaseView() const {
        const engine::Point origin = map().localToGlobal({0, 0});
        return map().scaleX() == *zoomer().baseScale() &&
               std::abs(origin.x - zoomer().basePosition().x) < 0.5f &&
               std::abs(origin.y - zoomer().basePosition().y) < 0.5f;
    }
    /// Answers the current question perfectly and waits for the next one (or the end).
    void answerPerfectly() {
        const int before = level()->question();
        tap(target());
        ASSERT_FALSE(level()->waitingForAnswer()) << "the touch at the target was not taken";
        ASSERT_TRUE(waitUntil(
            [&] {
                return !level() || level()->question() > before || !gameScreen()->level() ||
                       level()->phase() != app::Level::Phase::Playing;
            },
            15));
        if (level() && level()->phase() == app::Level::Phase::Playing) {
            ASSERT_TRUE(waitForQuestion(10));
        }
    }
    std::string phase() const {
        return gameScreen() ? app::ScreenGame::phaseName(gameScreen()->phase()) : std::string();
    }
};
