#include "app/Mundora.h"

#include "app/CensusServices.h"
#include "app/Game.h"
#include "app/LevelShortcut.h"
#include "app/MinigameShortcut.h"
#include "app/WidgetServices.h"
#include "app/embedded/EmbeddedAnimationSet.h"
#include "app/embedded/EmbeddedData.h"
#include "app/game/GameContext.h"
#include "app/game/GlobalContent.h"
#include "app/game/IPauseMenu.h"
#include "app/game/StoreAssets.h"
#include "app/game/achievements/Notification.h"
#include "app/game/display/MapCountries.h"
#include "app/LevelServices.h"
#include "app/PauseMenuServices.h"
#include "app/minigames/MinigameServices.h"
#include "app/utils/StateParts.h"

#include "framework/display/KelvoScreen.h"
#include "framework/sound/MixerChannels.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/ScreenLoader.h"
#include "framework/utils/StageDescription.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/IAnimatable.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Event.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/ScreenNavigator.h"

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace app {

using framework::SoundEngine;

namespace {

// The sound engine's fades run on the stage clock.
class SoundFades : public engine::IAnimatable {
public:
    void advanceTime(double seconds) override {
        if (SoundEngine::hasInstance()) SoundEngine::instance().advanceTime(seconds);
    }
    // Volumes only: nothing on screen moves.
    bool redrawsWhenAdvanced() const override { return false; }
};

std::shared_ptr<engine::Texture> decodeSplash(const EmbeddedData& data, const char* field, double scale) {
    auto bytes = data.bytes(field);
    if (bytes.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        engine::Log::warning(std::string("The splash picture ") + field +
                             " cannot be decoded: " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    engine::TextureOptions options;
    options.scale = static_cast<float>(scale);
    auto texture = engine::Texture::fromSurface(rgba, options);
    SDL_FreeSurface(rgba);
    return texture;
}

}  // namespace

int runMundora(int argc, char** argv) {
    engine::Host host(argc, argv);
    if (!host.ok()) return host.run(nullptr);
    mundora entry(host);
    const int code = host.run([&entry](engine::Host&) { return entry.createRoot(); });
    if (entry.levelShortcut()) return entry.levelShortcut()->finish(code);
    return entry.minigameShortcut() ? entry.minigameShortcut()->finish(code) : code;
}

mundora::mundora(engine::Host& host, std::string appDir) : _host(host), _appDirOverride(std::move(appDir)) {}

mundora::~mundora() {
    _levelShortcut.reset();
    _minigameShortcut.reset();
    for (int id : _providers)
        if (id) _host.removeStateProvider(id);
    // The services outlive the run; what they hold of the engine (textures, sounds) must go
    // while the renderer and the mixer still exist.
    framework::ScreenLoader::destroyInstance();
    if (SoundEngine::hasInstance()) SoundEngine::instance().purge();
    SoundEngine::destroyInstance();
    GameContext::endRun();
    StateParts::setHost(nullptr);
    // A banner queued while no stage was set would keep its pictures past the run.
    Notification::clearQueue();
    _assets.reset();
    // Shapes read from a data set of one's own go with it; the next run reads its own.
    if (_dataOverride && MapCountries::hasInstance()) MapCountries::instance().setArt(nullptr);
}

double mundora::stageWidthFor(int screenWidth, int screenHeight) {
    return static_cast<double>(screenWidth) * STAGE_HEIGHT / static_cast<double>(screenHeight);
}

double mundora::scaleForViewport(double viewportWidth) {
    return viewportWidth > GlobalContent::MAX_RESOLUTION ? 1.0 : 0.5;
}

double mundora::viewportWidth(int screenWidth, int screenHeight, double stageWidth, double stageHeight) {
    const double fit = std::min(screenWidth / stageWidth, screenHeight / stageHeight);
    return stageWidth * fit;
}

std::shared_ptr<engine::DisplayObject> mundora::createRoot() {
    engine::Runtime& runtime = _host.runtime();
    const int sw = runtime.screenWidth(), sh = runtime.screenHeight();

    // The logical stage is 768 high and as wide as the screen's ratio makes it (unrounded, so the
    // stage fills the screen exactly). The viewport fits it into the screen (show-all), and the
    // texture scale follows the viewport's width. This one description serves the whole run.
    framework::StageDescription stage;
    stage.height = STAGE_HEIGHT;
    stage.width = stageWidthFor(sw, sh);
    stage.scaleFactor = scaleForViewport(viewportWidth(sw, sh, stage.width, stage.height));
    framework::StageDescription::install(stage);
    _host.setStageSize(static_cast<float>(stage.width), static_cast<float>(stage.height));
    // A window of another shape shows the stage whole, with bars of the world map's sea beside it.
    _host.stage().setLetterboxColor(LETTERBOX_COLOR);

    // Audio mixing with other applications and multi-touch are the desktop runtime's defaults, and
    // there is no GPU context to recover.
    engine::Log::info("Runtime: " + runtime.manufacturer() + ", screen " + std::to_string(sw) + "x" +
                      std::to_string(sh));

    const bool hd = stage.scaleFactor == 1;
    GlobalContent::EMBEDDED_ASSETS = hd ? &EmbeddedAnimationSet::EmbeddedAssetsMobile1x()
                                        : &EmbeddedAnimationSet::EmbeddedAssetsMobile05x();
    GlobalContent::EMBEDDED_DATA = _dataOverride ? _dataOverride : &EmbeddedData::builtIn();
    GlobalContent::APP_DIR = _appDirOverride.empty() ? runtime.appDir() : _appDirOverride;
    engine::Log::info("Application directory: " + GlobalContent::APP_DIR);

    // The game's asset store, at the device's texture scale, logging what it adds.
    _assets = std::make_shared<StoreAssets>(
        std::make_shared<engine::AssetStore>(static_cast<float>(stage.scaleFactor), true),
        GlobalContent::APP_DIR);

    // The country map art, hidden, on the native layer for the whole run. Missing or damaged, it
    // stops the start-up here with the file's name: the host prints that one line and exits non-zero.
    auto& art = MapCountries::instance();
    if (_dataOverride) art.setArt(nullptr);
    art.ensureLoaded();
    art.setVisible(false);
    art.attachTo(_host.stage());

    // The sound engine plays on the mixer, which opens beside the first frames; channel ends
    // arrive each frame once it is open, its fades follow the stage clock.
    engine::AudioEngine::openInBackground(&runtime);
    SoundEngine::instance().setChannels(std::make_shared<framework::MixerChannels>());
    _host.stage().clock().add(std::make_shared<SoundFades>());

    // The splash drawn for the texture scale (the other one is never decoded).
    const EmbeddedData& data = *GlobalContent::EMBEDDED_DATA;
    const char* splashField = hd ? "splash/splash_hd.png" : "splash/splash.png";
    if (!data.has(splashField)) splashField = hd ? "SplashScreenHD_png" : "SplashScreen_png";
    _splash = decodeSplash(data, splashField, stage.scaleFactor);
    if (!_splash) engine::Log::warning(std::string("No splash picture ") + splashField + " in the program");

    GlobalContent::VERSION_NUMBER = engine::Runtime::appVersion();
    engine::Log::info("Analytics: start-up (no analytics service)");

    // Game is the root; it starts once it is on the stage, where its first load needs the clock.
    _game = std::make_shared<Game>();
    _game->addEventListener(
        engine::Event::ADDED_TO_STAGE,
        [this](engine::Event& e) {
            if (e.target() == _game.get()) onRootAdded();
        },
        _life.token());

    runtime.addEventListener(
        engine::Event::DEACTIVATE, [this](engine::Event&) { onDeactivate(); }, _life.token());
    runtime.addEventListener(
        engine::Event::ACTIVATE, [this](engine::Event&) { onActivate(); }, _life.token());
    installStateProviders();
    installWidgetServices(_host);
    installPauseMenu(_host, *_game);
    installLevelServices();
    installMinigameServices();
    installCensusState(_host);
    if (const auto level = _host.options().level)
        _levelShortcut = std::make_unique<LevelShortcut>(_host, *_game, *level);
    if (const auto& minigame = _host.options().minigame)
        _minigameShortcut = std::make_unique<MinigameShortcut>(_host, *_game, *minigame);
    // The flow hides the art over the pause menu; the map shows it again when it resumes.
    Game::services().setMapCountriesVisible = [](bool visible) {
        MapCountries::instance().setVisible(visible);
    };
    return _game;
}

void mundora::onRootAdded() {
    _game->removeEventListeners(engine::Event::ADDED_TO_STAGE);
    _game->start(_splash, _assets);
    _splash.reset();
}

void mundora::onDeactivate() {
    auto& sound = SoundEngine::instance();
    _wasMuted = sound.muted();
    sound.muteEngine();
    if (_game && _game->navigator())
        if (auto* screen = dynamic_cast<framework::KelvoScreen*>(_game->navigator()->activeScreen()))
            screen->deactivate();
    _clockWasAttached = GameContext::gameClockAttached();
    if (_clockWasAttached) GameContext::detachGameClock();
    if (_assets) _assets->pauseLoading();
}

void mundora::onActivate() {
    auto& sound = SoundEngine::instance();
    if (!_wasMuted) sound.unmuteEngine();
    if (_game && _game->navigator()) {
        if (auto* screen = dynamic_cast<framework::KelvoScreen*>(_game->navigator()->activeScreen()))
            screen->activate();
        if (auto* menu = dynamic_cast<IPauseMenu*>(_game->pauseMenu())) menu->checkSoundMuted();
    }
    if (_clockWasAttached) GameContext::attachGameClock();
    if (_assets) _assets->resumeLoading();
}

void mundora::installStateProviders() {
    _providers[0] = _host.addStateProvider("screen", [this]() -> nlohmann::json {
        if (!_game || !_game->navigator() || _game->navigator()->activeScreenID().empty()) return nullptr;
        return _game->navigator()->activeScreenID();
    });
    _providers[1] = _host.addStateProvider("global", [] { return GlobalContent::toJson(); });
    _providers[2] = _host.addStateProvider(
        "language", [] { return nlohmann::json(framework::T::instance().userLanguage()); });
    _providers[3] = _host.addStateProvider("paused", [] { return nlohmann::json(GameContext::paused()); });
    _providers[4] = _host.addStateProvider("loader", [] {
        auto& loader = framework::ScreenLoader::instance();
        nlohmann::json last = loader.lastLoadedScreen().empty() ? nlohmann::json(nullptr)
                                                                : nlohmann::json(loader.lastLoadedScreen());
        return nlohmann::json{{"lastLoadedScreen", last}, {"loading", loader.loading()}};
    });
    _providers[5] = _host.addStateProvider("sound", [] {
        auto& sound = SoundEngine::instance();
        const std::string music = sound.musicTag();
        return nlohmann::json{{"muted", sound.muted()},
                              {"music", music.empty() ? nlohmann::json(nullptr) : nlohmann::json(music)},
                              {"playing", sound.playingTags()}};
    });
}

}  // namespace app
