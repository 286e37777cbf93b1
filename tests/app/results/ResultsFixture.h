#pragma once

#include "app/support/GameFixture.h"
#include "app/support/ProgressRecord.h"

#include "app/screens/ScreenLose.h"
#include "app/screens/ScreenResultWord.h"
#include "app/screens/ScreenWin.h"

#include <algorithm>
#include <sstream>

// The real game brought to the end of a level: lost (the lose screen) or the last one won (the win
// screen). The game screen's level is played elsewhere; here the progress store gets the level's
// result as the level reports it, and the screen raises what the game screen raises.
class ResultsFixture : public GameFixture {
protected:
    ResultsFixture() : GameFixture("mundora-results", DataDir::FreshPerTest) {}

    void bootWith(const nlohmann::json& record, int width = 1024, int height = 768,
                  const std::string& lang = "en") {
        boot(width, height, lang, GameFixture::appDir(), [this, record](app::Game&) {
            if (!record.is_null()) writeProgressRecord(dataDir, record);
        });
        // The levels these tests enter are finished or lost by hand: the game screen stays empty.
        useEmptyGameScreen();
    }

    /// Title, world map, then the level's game screen.
    bool toLevel(int level) {
        if (!waitForScreen(app::Game::SCREEN_TITLE, 20)) return false;
        raise(app::Game::SELECT_GAME_MODE);
        if (!waitForScreen(app::Game::SCREEN_WORLDMAP)) return false;
        raise(app::Game::CHOOSE_LEVEL, app::ChooseLevelData{level});
        return waitForScreen(app::Game::SCREEN_GAME);
    }
    /// The level ends with no star at its first attempt: the lose screen.
    bool lose(int level) {
        if (!toLevel(level)) return false;
        app::LevelManager::instance().finishLevel(level, 0);
        raise(app::Game::GAME_LOSE);
        return screen() == app::Game::SCREEN_LOSE;
    }
    /// From a record at the last level, that level won with two stars and its Next: the win screen.
    bool winTheCampaign() {
        if (!toLevel(35)) return false;
        app::LevelManager::instance().finishLevel(35, 2);
        raise(app::Game::GAME_WIN);
        return screen() == app::Game::SCREEN_WIN;
    }
    static nlohmann::json atTheLastLevel() { return progressRecord(35, 35, 4, std::vector<int>(35, 2)); }

    app::ScreenLose& loseScreen() { return *dynamic_cast<app::ScreenLose*>(nav().activeScreen()); }
    app::ScreenWin& winScreen() { return *dynamic_cast<app::ScreenWin*>(nav().activeScreen()); }

    bool playing(const std::string& tag) {
        const auto tags = sound().playingTags();
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }
    engine::Point centreOf(engine::DisplayObject& o) {
        const auto b = o.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    int script(const std::string& text) {
        std::ostringstream out;
        scriptErrors.str("");
        return host->runScriptText(text, out, scriptErrors);
    }
    std::ostringstream scriptErrors;
};
