#pragma once

// The real game in the headless host, entered by `--level N` from a fresh records directory, on the
// shipped catalogue or on a catalogue of the test's own.

#include "app/support/GameFixture.h"
#include "app/support/ProbeCatalogue.h"

#include "app/display/ButtonTitle.h"
#include "app/display/EndLevelPopup.h"
#include "app/game/display/Hint.h"
#include "app/game/display/HintsContainer.h"
#include "app/game/display/SnapPoint.h"
#include "app/game/levels/drag_level/DragLevel.h"
#include "app/game/ui/GameHUD.h"
#include "app/screens/screen_game/ScreenGame.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

class DragLevelFixture : public GameFixture {
protected:
    DragLevelFixture() : GameFixture("mundora-draglevel-data", DataDir::FreshPerTest) {}

    engine::HostOptions options(int width, int height, const std::string& lang) const override {
        engine::HostOptions o = GameFixture::options(width, height, lang);
        o.level = _level;
        return o;
    }

    /// The shipped catalogue, as the build installed it.
    static nlohmann::json shippedCatalogue() {
        std::ifstream in(appDir() + "data/game/levels/levels.json");
        return nlohmann::json::parse(in, nullptr, false);
    }

    /// Boots with `--level index`. A fresh records directory unless `progress` is given (written
    /// there first); on the shipped catalogue unless `catalogue` is given.
    void bootLevel(int index, int width = 1024, int height = 768, const std::string& lang = "en",
                   std::optional<nlohmann::json> progress = {},
                   std::optional<nlohmann::json> catalogue = {}) {
        _level = index;
        boot(width, height, lang, appDir(), [this, progress, catalogue](app::Game&) {
            if (progress) probe::writeProgress(recordsDir(), *progress);
            if (catalogue) app::LevelManager::prepare(*catalogue, nullptr);
        });
    }
    /// Boots into a level and waits until its first turn is in the tray.
    void enter(int index, int width = 1024, int height = 768, const std::string& lang = "en",
               std::optional<nlohmann::json> progress = {}, std::optional<nlohmann::json> catalogue = {}) {
        bootLevel(index, width, height, lang, progress, catalogue);
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME, 60)) << "screen " << screen();
        ASSERT_TRUE(waitForStep("placing", 20)) << "step " << step();
    }

    app::ScreenGame* gameScreen() const { return app::ScreenGame::current(); }
    app::DragLevel* level() const {
        return gameScreen() ? dynamic_cast<app::DragLevel*>(gameScreen()->level()) : nullptr;
    }
    nlohmann::json state() const { return host->state(); }
    nlohmann::json levelState() const { return host->state()["level"]; }
    std::string step() const {
        const auto l = levelState();
        return l.is_object() && l.contains("step") ? l["step"].get<std::string>() : std::string();
    }
    std::string phase() const {
        return gameScreen() ? app::ScreenGame::phaseName(gameScreen()->phase()) : std::string();
    }

    /// Advances frame by frame until `done` (false after `seconds` of game time).
    bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (done()) return true;
            host->advanceFrame();
        }
        return done();
    }
    bool waitForStep(const std::string& wanted, double seconds = 10) {
        return waitUntil([&] { return step() == wanted; }, seconds);
    }

    /// Runs script lines; fails the test on a non-zero exit.
    void script(const std::string& text) {
        std::ostringstream out, err;
        ASSERT_EQ(host->runScriptText(text, out, err), 0) << text << "\n" << err.str();
    }

    struct Place {
        std::string element;
        float x = 0, y = 0;
        bool enabled = true;
    };
    /// The turn's hints and the region's snap points, from `dump state`.
    std::vector<Place> hints() const { return places("hints"); }
    std::vector<Place> snaps() const { return places("snaps"); }
    std::optional<Place> snapOf(const std::string& element) const {
        for (const auto& s : snaps())
            if (s.element == element) return s;
        return std::nullopt;
    }

    /// A script drag from a hint's place onto a snap point's.
    void dragHint(const Place& hint, const Place& snap, double seconds = 0.3) {
        std::ostringstream line;
        line << "drag " << hint.x << " " << hint.y << " " << snap.x << " " << snap.y << " " << seconds
             << "\n";
        script(line.str());
    }
    /// Drags each of the turn's hints in the tray onto the snap point `target(hint)` names.
    void placeTurn(
        const std::function<std::string(const std::string&, const std::vector<std::string>&)>& target) {
        ASSERT_TRUE(waitForStep("placing", 20)) << "step " << step();
        std::vector<std::string> order;
        for (const auto& h : hints()) order.push_back(h.element);
        for (const auto& element : order) {
            const std::string name = target(element, order);
            std::optional<Place> hint;
            for (const auto& h : hints())
                if (h.element == element) hint = h;
            const auto snap = snapOf(name);
            ASSERT_TRUE(hint && snap) << element << " -> " << name;
            dragHint(*hint, *snap);
            // The glue takes a few frames.
            host->advanceTime(0.1);
        }
    }
    /// Every hint onto its own mark.
    void placeTurnRight() {
        placeTurn([](const std::string& element, const std::vector<std::string>&) { return element; });
    }
    /// Every hint onto the mark of the next hint of the turn (all wrong).
    void placeTurnWrong() {
        placeTurn([](const std::string& element, const std::vector<std::string>& order) {
            for (std::size_t i = 0; i < order.size(); ++i)
                if (order[i] == element) return order[(i + 1) % order.size()];
            return element;
        });
    }
    /// Waits for the validate button to be up, then taps it.
    void validate() {
        ASSERT_TRUE(waitUntil(
            [&] {
                auto* tray = level() ? level()->tray() : nullptr;
                return tray && tray->validateButtonShown() &&
                       tray->validateButton()->y() == app::HintsContainer::VALIDATE_BUTTON_SHOWN_Y;
            },
            3))
            << "no validate button";
        script("tap-object validateButton\n");
    }
    /// Plays the rest of the level: every turn right (or wrong), "next" after each region.
    void playLevel(bool right) {
        const int regions = levelState()["regions"].get<int>();
        for (int r = 0; r < regions; ++r) {
            const int turns = levelState()["turns"].get<int>();
            for (int t = 0; t < turns; ++t) {
                ASSERT_TRUE(waitForStep("placing", 20))
                    << "region " << r << " turn " << t << " step " << step();
                if (right)
                    placeTurnRight();
                else
                    placeTurnWrong();
                validate();
                host->advanceFrame();
            }
            script("wait-for object regionNextButton 20\n");
            // The lines have time to show.
            host->advanceTime(3.5);
            script("tap-object regionNextButton\n");
        }
    }

    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : engine::Log::lines()) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    std::vector<Place> places(const char* key) const {
        std::vector<Place> out;
        const auto l = levelState();
        if (!l.is_object() || !l.contains(key)) return out;
        for (const auto& p : l[key])
            out.push_back({p["element"].get<std::string>(), p["x"].get<float>(), p["y"].get<float>(),
                           p.value("enabled", true)});
        return out;
    }

    std::optional<int> _level;
};
