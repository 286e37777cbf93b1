#pragma once

// The real game in the headless host, entered on a quiz level by `--level N` from a fresh records
// directory whose progress record unlocks it; on the shipped catalogue or on one of the test's own.

#include "app/support/GameFixture.h"
#include "app/support/ProbeCatalogue.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/display/Map.h"
#include "app/game/levels/quizz_level/AnswerOption.h"
#include "app/game/levels/quizz_level/QuizzLevel.h"
#include "app/game/ui/GameHUD.h"
#include "app/screens/screen_game/ScreenGame.h"

#include "engine/core/Log.h"
#include "engine/core/Rng.h"
#include "engine/display/DisplayObject.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace quizz {

/// The first quiz level of the shipped catalogue.
constexpr int FIRST_QUIZ_LEVEL = 1;

/// A quiz level record of the tests: `names` to ask, [5, 10] thresholds, untimed unless `duration`.
inline nlohmann::json quizLevel(const std::vector<std::string>& names, int questions = 10, int duration = 0) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& name : names) list.push_back(name);
    nlohmann::json region = nlohmann::json::object();
    region["name"] = "world";
    region["elements"] = nlohmann::json::array();
    region["elements"].push_back(list);
    nlohmann::json level = nlohmann::json::object();
    level["gameplay"] = "Quizz";
    level["level"] = 1;
    level["nbQuestions"] = questions;
    level["regions"] = nlohmann::json::array();
    level["regions"].push_back(region);
    level["win"] = "win_condition";
    level["lose"] = 0;
    level["scoring"] = nlohmann::json::array({5, 10});
    if (duration > 0) level["duration"] = duration;
    return level;
}

/// Ten countries of Europe; portugal and switzerland have no monument.
inline std::vector<std::string> europe() {
    return {"france", "italy",    "spain",       "germany", "united_kingdom",
            "greece", "portugal", "netherlands", "belgium", "switzerland"};
}

}  // namespace quizz

class QuizzFixture : public GameFixture {
protected:
    QuizzFixture() : GameFixture("mundora-quizz-data", DataDir::FreshPerTest) {}

    engine::HostOptions options(int width, int height, const std::string& lang) const override {
        engine::HostOptions o = GameFixture::options(width, height, lang);
        o.level = _level;
        return o;
    }

    /// Boots into level `index` (unlocked up to it), on `catalogue` when given, and waits for its screen.
    void enter(int index, std::optional<nlohmann::json> catalogue = std::nullopt, int width = 1024,
               int height = 768, const std::string& lang = "en", unsigned seed = 5) {
        _level = index;
        engine::Rng::seed(seed);
        boot(width, height, lang, appDir(), [this, index, catalogue](app::Game&) {
            probe::writeProgress(recordsDir(), probe::progress(index));
            if (catalogue) app::LevelManager::prepare(*catalogue, nullptr);
        });
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME, 60)) << "screen " << screen();
    }
    /// Boots into the only level of a catalogue made of `level`.
    void enterLevel(const nlohmann::json& level, int width = 1024, int height = 768,
                    const std::string& lang = "en", unsigned seed = 5) {
        enter(0, nlohmann::json{{"levels", nlohmann::json::array({level})}}, width, height, lang, seed);
    }

    app::ScreenGame* gameScreen() const { return app::ScreenGame::current(); }
    app::QuizzLevel* quiz() const {
        return gameScreen() ? dynamic_cast<app::QuizzLevel*>(gameScreen()->level()) : nullptr;
    }
    app::GameHUD* hud() const { return gameScreen() ? gameScreen()->hud() : nullptr; }
    std::string phase() const {
        return gameScreen() ? app::ScreenGame::phaseName(gameScreen()->phase()) : std::string();
    }
    std::string step() const { return quiz() ? app::QuizzLevel::stepName(quiz()->step()) : std::string(); }
    nlohmann::json state() const { return host->state(); }
    nlohmann::json levelState() const { return host->state()["level"]; }

    /// Advances frame by frame until `done` (false after `seconds`).
    bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (done()) return true;
            host->advanceFrame();
        }
        return done();
    }
    /// Until the answers of the next question can be tapped (shown in full).
    bool waitForAnswers(double seconds = 30) {
        return waitUntil(
            [&] {
                auto* q = quiz();
                if (!q || q->step() != app::QuizzLevel::Step::Answering) return false;
                for (int i = 0; i < app::QuizzLevel::NB_POSSIBLE_ANSWERS; ++i)
                    if (auto* b = q->answerButton(i); b && b->visible() && b->alpha() < 1) return false;
                return true;
            },
            seconds);
    }
    /// The name of the button holding the right answer, or of a wrong one.
    std::string answerName(bool right) const {
        const int k = quiz()->rightIndex();
        return app::AnswerOption::NAME_PREFIX + std::to_string(right ? k : (k + 1) % 3);
    }
    /// Waits for the answers, then taps the right or a wrong one.
    void answer(bool right) {
        ASSERT_TRUE(waitForAnswers()) << "step " << step();
        ASSERT_TRUE(host->tapObject(answerName(right)));
    }
    int logCount(const std::string& text) const {
        const auto& lines = engine::Log::lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != l.npos; }));
    }
    /// The centre of a display object on the stage.
    static engine::Point centreOf(const engine::DisplayObject& d) {
        const engine::Rectangle b = d.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    bool hasTexture(const std::string& name) const {
        auto assets = app::GameContext::assets();
        return assets && assets->getTexture(name) != nullptr;
    }

private:
    std::optional<int> _level;
};
