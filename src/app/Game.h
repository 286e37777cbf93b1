#pragma once

#include "framework/display/KelvoScreen.h"
#include "framework/utils/AssetEntry.h"

#include "engine/core/Lifetime.h"
#include "engine/display/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class AnimationClock;
class Event;
class Image;
class ScreenNavigator;
class Texture;
}  // namespace engine

namespace app {

class EmbeddedData;
class IGameAssets;
class ILevelCatalogue;

/// The payload of CHOOSE_LEVEL.
struct ChooseLevelData {
    int levelIndex = 0;
};

/// The root of the display tree and the only place that decides which screen
/// comes next: it answers the flow events the screens raise.
class Game : public engine::Sprite {
public:
    static constexpr const char* SCREEN_LOADING = "screenLoading";
    static constexpr const char* SCREEN_TITLE = "screenTitle";
    static constexpr const char* SCREEN_WORLDMAP = "screenWorldMap";
    static constexpr const char* SCREEN_GAME = "screenGame";
    static constexpr const char* SCREEN_MINIGAME = "screenMinigame";
    static constexpr const char* SCREEN_WIN = "screenWin";
    static constexpr const char* SCREEN_LOSE = "screenLose";

    static constexpr const char* SELECT_GAME_MODE = "SELECT_GAME_MODE";
    static constexpr const char* CHOOSE_LEVEL = "CHOOSE_LEVEL";
    static constexpr const char* PAUSE_GAME = "PAUSE_GAME";
    static constexpr const char* RESUME_GAME = "RESUME_GAME";
    static constexpr const char* RETRY_GAME = "RETRY_GAME";
    static constexpr const char* FINISH_LEVEL = "FINISH_LEVEL";
    static constexpr const char* FINISH_MINIGAME = "FINISH_MINIGAME";
    static constexpr const char* BACK_TO_WORLDMAP = "BACK_TO_WORLDMAP";
    static constexpr const char* BACK_TO_TITLE = "BACK_TO_TITLE";
    static constexpr const char* GAME_WIN = "GAME_WIN";
    static constexpr const char* GAME_LOSE = "GAME_LOSE";
    static constexpr const char* LEAVE_GAME = "LEAVE_GAME";

    /// The level catalogue, below the application directory.
    static constexpr const char* LEVELS_FILE = "data/game/levels/levels.json";
    /// Delay between the end of the first load and the title screen's load.
    static constexpr double FIRST_LOAD_DELAY = 0.1;

    /// The calls the flow makes into services that live in other parts of the
    /// game; an empty hook does nothing.
    struct Services {
        std::function<void(const EmbeddedData&)> loadAchievements;
        std::function<void(const std::optional<std::string>& tag)> resetAchievements;
        std::function<void(const std::optional<std::string>& tag)> createAchievements;
        std::function<void(const std::optional<std::string>& tag)> checkAchievements;
        std::function<void(const EmbeddedData&)> initGeography;
        std::function<void()> resetAllScores;
        /// Shows or hides the country map art drawn over the display tree.
        std::function<void(bool)> setMapCountriesVisible;
        /// A new pause menu (a display object implementing IPauseMenu).
        std::function<std::shared_ptr<engine::DisplayObject>()> createPauseMenu;
        /// The level catalogue, asked for on first use (default: the catalogue of
        /// levels.json with this run's progress).
        std::function<std::shared_ptr<ILevelCatalogue>()> createLevelCatalogue;
        /// Adds a part of `dump state` under `key` for as long as `owner` lives (a screen's own state).
        std::function<void(const std::string& key, const std::function<nlohmann::json()>& provider,
                           engine::LifetimeToken owner)>
            addStateProvider;
    };
    static Services& services();

    /// A first screen other than the title, outside the campaign flow (the map explorer).
    struct FirstScreen {
        /// Its identifier; empty means the title.
        std::string id;
        /// Its navigator entry, registered with the others (none when `id` is already registered).
        engine::ScreenNavigatorItem item;
        /// Its asset list, asked for once the manifest is read; none leaves the manifest's list.
        std::function<framework::AssetList()> assets;
    };

    Game();
    ~Game() override;

    /// The screen the first load ends on instead of the title. Set before `start`: later it is a
    /// programming error (std::logic_error).
    void setFirstScreen(FirstScreen first);
    /// The identifier of the screen the first load ends on.
    std::string firstScreenID() const;

    /// The first load: translations, achievements, geography, manifest, screens,
    /// fonts, the loading screen's pictures and the level catalogue, then the title.
    void start(std::shared_ptr<engine::Texture> background, std::shared_ptr<IGameAssets> assets);

    engine::ScreenNavigator* navigator() const { return _navigator.get(); }
    /// The open pause menu, or null.
    engine::DisplayObject* pauseMenu() const { return _pauseMenu.get(); }

    /// The asset store handed over by the start-up code.
    static const std::shared_ptr<IGameAssets>& assets();
    static void setAssets(std::shared_ptr<IGameAssets> assets);
    /// True while a pause menu is open.
    static bool paused();
    /// The HUD of the running game or minigame screen.
    static std::shared_ptr<engine::DisplayObject> hud;
    /// The game clock: every game tween and delayed call runs on it.
    static engine::AnimationClock& gameClock();
    static const std::shared_ptr<engine::AnimationClock>& gameClockPtr();
    /// Whether the game clock is attached to the stage clock.
    static bool gameClockAttached();
    static void attachGameClock();
    static void detachGameClock();
    /// The level catalogue (made on first use).
    static ILevelCatalogue& levels();
    static void setLevels(std::shared_ptr<ILevelCatalogue> levels);

    void dispose() override;

private:
    std::shared_ptr<engine::ScreenNavigator> _navigator;
    std::shared_ptr<engine::DisplayObject> _pauseMenu;
    std::shared_ptr<engine::Image> _splash;
    FirstScreen _firstScreen;

    void registerScreens();
    void onFirstLoadProgress(double ratio);
    void startLoader();
    void loadScreen(const std::string& id);
    void loadWorldMap();
    void onChooseLevel(engine::Event& e);
    void enterLevel();
    void onFinishLevel(engine::Event& e);
    void enterMinigame(const std::string& name);
    void onFinishMinigame();
    void onBackToWorldMap();
    void onBackToTitle();
    void leaveGameCleanup();
    void onLeaveGame();
    void onGameWin();
    void onGameLose();
    void onPauseGame(engine::Event& e);
    void closePauseMenu();
    void check(const std::optional<std::string>& tag);
};

}  // namespace app
