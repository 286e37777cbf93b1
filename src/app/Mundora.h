#pragma once

#include "engine/core/Lifetime.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class DisplayObject;
class Host;
class Texture;
}  // namespace engine

namespace app {

class EmbeddedData;
class StoreAssets;
class Game;
class LevelShortcut;
class MinigameShortcut;

/// Runs the game: the entry class and its command line.
int runMundora(int argc, char** argv);

/// The entry: sizes the logical stage, picks the texture scale, shows the splash,
/// creates Game as the root and handles the application's going to the
/// background and coming back.
class mundora {
public:
    static constexpr double STAGE_HEIGHT = 768;
    /// The bars beside the stage in a window of another shape: the sea of the world map (docs/art.md).
    static constexpr std::uint32_t LETTERBOX_COLOR = 0x5BC0EB;

    /// `appDir` replaces the runtime's application directory when given (tests).
    explicit mundora(engine::Host& host, std::string appDir = "");
    ~mundora();

    /// Uses this data set instead of the program's own (tests); it must outlive the run. Set before
    /// createRoot; the country map art is then read from it again.
    void setEmbeddedData(const EmbeddedData* data) { _dataOverride = data; }

    /// The root object for the host: the stage description, the asset store, the
    /// country map art, the sound engine, the splash and the services of the run
    /// are set up first; `Game::start` follows when the root reaches the stage.
    std::shared_ptr<engine::DisplayObject> createRoot();

    /// The logical stage width for a screen (768 high, not rounded).
    static double stageWidthFor(int screenWidth, int screenHeight);
    /// The texture scale for a viewport width in pixels: 0.5 at 512 or less, else 1.
    static double scaleForViewport(double viewportWidth);
    /// The width of the stage fitted into the screen keeping its ratio.
    static double viewportWidth(int screenWidth, int screenHeight, double stageWidth, double stageHeight);

    void onDeactivate();
    void onActivate();

    Game* game() const { return _game.get(); }
    /// `--level N`: the level entered straight after start-up; null without the option.
    LevelShortcut* levelShortcut() const { return _levelShortcut.get(); }
    /// `--minigame NAME`: the minigame opened straight after start-up; null without the option.
    MinigameShortcut* minigameShortcut() const { return _minigameShortcut.get(); }

private:
    engine::Host& _host;
    std::string _appDirOverride;
    const EmbeddedData* _dataOverride = nullptr;
    std::shared_ptr<Game> _game;
    std::shared_ptr<StoreAssets> _assets;
    std::shared_ptr<engine::Texture> _splash;
    std::unique_ptr<LevelShortcut> _levelShortcut;
    std::unique_ptr<MinigameShortcut> _minigameShortcut;
    bool _wasMuted = true;
    bool _clockWasAttached = false;
    int _providers[6] = {0, 0, 0, 0, 0, 0};
    engine::Lifetime _life;

    void onRootAdded();
    void installStateProviders();
};

}  // namespace app
