#pragma once

#include "app/support/GameFixture.h"
#include "app/support/ProgressRecord.h"
#include "app/support/StandInMinigames.h"

#include "app/screens/screen_worldmap/ScreenWorldMap.h"
#include "app/screens/screen_worldmap/ScreenWorldMapBlimbo.h"
#include "app/screens/screen_worldmap/ScreenWorldMapButton.h"
#include "app/screens/screen_worldmap/ScreenWorldMapPopupLevel.h"

#include "engine/display/Sprite.h"

#include <algorithm>
#include <sstream>

// The real game on the campaign map, with a fresh records directory per test and, when asked, a
// progress record written there before the game starts.
class WorldMapFixture : public GameFixture {
protected:
    WorldMapFixture() : GameFixture("mundora-worldmap", DataDir::FreshPerTest) {}

    /// The minigames the catalogue names that the game does not have yet.
    StandInMinigames standInMinigames;

    /// A progress record: `lastUnlocked` open, `current` current, stars for the levels before it.
    static nlohmann::json progress(int current, int lastUnlocked, int xp,
                                   const std::vector<int>& stars = {}) {
        return progressRecord(current, lastUnlocked, xp, stars);
    }

    /// Boots the game with `record` as the stored progress (none: a fresh install).
    void bootWith(const nlohmann::json& record, int width = 1024, int height = 768,
                  const std::string& lang = "en") {
        boot(width, height, lang, GameFixture::appDir(), [this, record](app::Game&) {
            if (!record.is_null()) writeProgressRecord(dataDir, record);
        });
        // The levels these tests enter are finished or lost by hand: the game screen stays empty.
        useEmptyGameScreen();
    }

    /// From the title, the player's Play; true once the map shows.
    bool toWorldMap() {
        if (!waitForScreen(app::Game::SCREEN_TITLE, 20)) return false;
        raise(app::Game::SELECT_GAME_MODE);
        return waitForScreen(app::Game::SCREEN_WORLDMAP);
    }

    app::ScreenWorldMap& map() {
        auto* m = dynamic_cast<app::ScreenWorldMap*>(nav().activeScreen());
        if (!m) throw std::logic_error("the world map is not shown");
        return *m;
    }
    app::ScreenWorldMapButton& button(int i) { return *map().button(i); }
    app::ScreenWorldMapBlimbo& blimbo() { return *map().blimbo(); }
    nlohmann::json mapState() { return host->state()["worldMap"]; }
    app::LevelManager& levels() { return app::LevelManager::instance(); }

    /// Through the level's button and its popup's Play, to the game screen.
    bool playThroughPopup(int level) {
        if (!host->tapObject("levelButton" + std::to_string(level))) return false;
        host->advanceTime(app::ScreenWorldMap::POPUP_SLIDE_DURATION + 0.1);
        if (!host->tapObject("popupPlayButton")) return false;
        return waitForScreen(app::Game::SCREEN_GAME);
    }

    /// The end of a level as the game screen reports it: the stars to the progress store, then
    /// Next (through the level's minigame when it has one) back to the map.
    bool finishAndReturn(int level, int stars) {
        levels().finishLevel(level, stars);
        const bool minigame = levels().getMinigame(level).has_value();
        raise(app::Game::FINISH_LEVEL);
        if (minigame) {
            if (!waitForScreen(app::Game::SCREEN_MINIGAME)) return false;
            raise(app::Game::FINISH_MINIGAME);
        }
        return waitForScreen(app::Game::SCREEN_WORLDMAP);
    }

    /// The map's fade-in is over: the mascot's entry has begun.
    void afterFadeIn() { host->advanceTime(app::ScreenWorldMap::FADE_DURATION + 0.02); }

    bool playing(const std::string& tag) {
        const auto tags = sound().playingTags();
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }

    int script(const std::string& text) {
        std::ostringstream out;
        scriptErrors.str("");
        const int code = host->runScriptText(text, out, scriptErrors);
        scriptOutput = out.str();
        return code;
    }
    std::ostringstream scriptErrors;
    std::string scriptOutput;
};
