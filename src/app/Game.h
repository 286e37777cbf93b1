#pragma once

#include "app/game/GameFlow.h"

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
class Event;
class Image;
class ScreenNavigator;
class Texture;
}  // namespace engine

namespace app {

class EmbeddedData;
class IGameAssets;

/// The root of the display tree and the only place that decides which screen
/// comes next: it answers the flow events the screens raise (their names are
/// GameFlow's). Above the navigator lies the overlay, where the pause menu and
/// popups show over the active screen. The services a screen uses are in
/// GameContext, not here: only start-up and the flow include this header.
class Game : public engine::Sprite, public GameFlow {
public:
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
        /// Builds the screen shown under an identifier instead of the game's own (tests); null or an
        /// empty result keeps the game's.
        std::function<std::shared_ptr<engine::DisplayObject>(const std::string& id)> createScreen;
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
    /// The layer above the navigator: the pause menu and popups. It belongs to the active screen:
    /// whatever it holds is disposed when the screen changes.
    engine::Sprite* overlay() const { return _overlay.get(); }
    /// The open pause menu (on the overlay), or null.
    engine::DisplayObject* pauseMenu() const { return _pauseMenu.get(); }

    void dispose() override;

private:
    std::shared_ptr<engine::ScreenNavigator> _navigator;
    std::shared_ptr<engine::Sprite> _overlay;
    std::shared_ptr<engine::DisplayObject> _pauseMenu;
    std::shared_ptr<engine::Image> _splash;
    FirstScreen _firstScreen;

    void registerScreens();
    void onFirstLoadProgress(double ratio);
    void startLoader();
    void loadScreen(const std::string& id);
    void loadWorldMap();
    void loadAtlas();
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
    void onScreenChanged();
    void check(const std::optional<std::string>& tag);
};

}  // namespace app
