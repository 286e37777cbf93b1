/*
 * Takes the game from its first asset load through the screens that follow, choosing the next
 * screen in answer to events the current one raises. start() prepares the shared content and
 * queues the first load, onFirstLoadProgress() checks the level catalogue when that load ends, and
 * startLoader() then hands the manifest to ScreenLoader and asks for the first screen. From there
 * the handlers bound in registerScreens() drive the flow: level, map, atlas and title go through
 * the loader, while win and lose are shown directly by the navigator. Mode and theme sit in
 * GlobalContent and the pause flag in GameContext, so handlers must read them before resetting
 * them.
 */
#include "app/Game.h"

#include "app/embedded/EmbeddedData.h"
#include "app/embedded/parseEmbeddedJson.h"
#include "app/game/GameContext.h"
#include "app/game/GlobalContent.h"
#include "app/game/IGameAssets.h"
#include "app/game/ILevelCatalogue.h"
#include "app/game/IPauseMenu.h"
#include "app/game/geography/Geography.h"
#include "app/game/geography/LoaderAssetsElementQueue.h"
#include "app/minigames/Minigames.h"
#include "app/screens/ScreenLoading.h"
#include "app/screens/ScreenLose.h"
#include "app/screens/ScreenMinigame.h"
#include "app/screens/ScreenWin.h"
#include "app/screens/atlas/ScreenAtlas.h"
#include "app/screens/screen_game/ScreenGame.h"
#include "app/screens/screen_title/ScreenTitle.h"
#include "app/screens/screen_worldmap/ScreenWorldMap.h"
#include "app/utils/Fonts.h"

#include "framework/display/BackgroundImage.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/ScreenLoader.h"
#include "framework/utils/StageDescription.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/ScreenNavigator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace app {

using framework::KelvoScreen;
using framework::ScreenLoader;

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One warning for a file the game needs that is not a file of the application directory.
void warnIfMissing(const std::string& path) {
    if (GlobalContent::APP_DIR.empty()) return;  // no application directory (tests on fake assets)
    // The error_code overloads report a failed lookup as false instead of throwing, so an
    // unreadable path ends in a warning and start-up goes on. APP_DIR and the path are joined as
    // they are, so APP_DIR has to end with its own separator.
    std::error_code ec;
    const std::string full = GlobalContent::APP_DIR + path;
    if (std::filesystem::is_regular_file(full, ec)) return;
    // The directory's listing skips anything but regular files: say so here.
    engine::Log::warning("Start-up: " + full +
                         (std::filesystem::exists(full, ec) ? " is not a regular file" : " is missing"));
}

// The list of a screen followed by its companion list when the manifest has it.
framework::AssetList listWith(const std::string& key, const std::string& extra) {
    // Built as a copy, so adding the companion entries leaves the manifest untouched and entering
    // levels repeatedly doesn't pile them up. A key the manifest lacks adds nothing; if both are
    // absent the result is an empty list.
    framework::AssetList list;
    const auto& manifest = GlobalContent::ASSETS_DATA;
    if (auto it = manifest.find(key); it != manifest.end()) list = it->second;
    if (auto it = manifest.find(extra); it != manifest.end())
        list.insert(list.end(), it->second.begin(), it->second.end());
    return list;
}

template <class S>
std::function<std::shared_ptr<engine::DisplayObject>()> screen(const char* id) {
    // The hook is looked up when the navigator builds the screen, not when the screen is
    // registered, so a replacement installed after registration still takes effect. The identifier
    // is kept as a bare pointer and must outlive the returned function, as the SCREEN_ constants
    // do.
    return [id]() -> std::shared_ptr<engine::DisplayObject> {
        if (const auto& make = Game::services().createScreen)
            if (auto replaced = make(id)) return replaced;
        return KelvoScreen::factoryOf<S>()();
    };
}

}  // namespace

Game::Services& Game::services() {
    // One set of hooks for the whole process, not one per Game: what is installed here stays for
    // the next run until it is overwritten.
    static Services s;
    return s;
}

Game::Game() {
    // A new run: a new game clock, not yet attached.
    GameContext::beginRun();
}

Game::~Game() = default;

void Game::setFirstScreen(FirstScreen first) {
    // start() creates the navigator and registers the screens straight after, so its presence
    // marks the point from which a new first screen would no longer be registered.
    if (_navigator) throw std::logic_error("Game.setFirstScreen: the first load has already begun");
    _firstScreen = std::move(first);
}

std::string Game::firstScreenID() const {
    return _firstScreen.id.empty() ? std::string(SCREEN_TITLE) : _firstScreen.id;
}

void Game::start(std::shared_ptr<engine::Texture> background, std::shared_ptr<IGameAssets> assets) {
    // Without a stage the parent clock isn't set here; startLoader() tries again once the first
    // load is over.
    if (engine::Stage* s = stage()) GameContext::setGameClockParent(s->clockPtr());
    const EmbeddedData& data =
        GlobalContent::EMBEDDED_DATA ? *GlobalContent::EMBEDDED_DATA : EmbeddedData::builtIn();
    const framework::StageDescription& stageInfo = GameContext::stage();

    // Translations first: every text built from here on is looked up in them.
    auto& t = framework::T::instance();
    t.setAvailableLanguages(GlobalContent::AVAILABLE_LANGUAGES);
    // Only a current runtime can tell the device language, so without one no source is installed.
    // It must come before init(), which follows with the embedded data.
    if (engine::Runtime::current())
        t.setDeviceLanguageSource([] { return engine::Runtime::instance().deviceLanguage(); });
    t.init(data);

    if (services().loadAchievements) services().loadAchievements(data);
    if (services().initGeography)
        services().initGeography(data);
    else
        Geography::instance().init(data);

    // Has to be filled before registerScreens() and startLoader(): the scale companions below are
    // merged into this map, and the loader receives it as its list of assets per screen.
    GlobalContent::ASSETS_DATA =
        framework::parseAssetManifest(parseEmbeddedJson(data, EmbeddedData::assets_json));
    if (!assets) throw std::logic_error("Game.start: no asset store");
    GameContext::setAssets(assets);
    // The geography's question pictures load through the same store.
    Geography::instance().setAssetQueue(std::make_shared<LoaderAssetsElementQueue>(assets));

    // The splash stays on screen as the first background until the first screen shows.
    if (background) {
        _splash = std::make_shared<framework::BackgroundImage>(background, stageInfo.width, stageInfo.height);
        _splash->setName("splashBackground");
        addChild(_splash);
    }

    _navigator = std::make_shared<engine::ScreenNavigator>();
    _navigator->setName("navigator");
    addChild(_navigator);
    // Above the screens: the pause menu and popups, which go with the screen they opened over.
    _overlay = std::make_shared<engine::Sprite>();
    _overlay->setName("overlay");
    addChild(_overlay);
    GameContext::setOverlay(_overlay);
    // The navigator's own switches, not a "change" bubbling up from inside a screen.
    const auto switched = [this](engine::Event& e) {
        // Compares the target with the navigator itself; without the test, a control inside a
        // screen that raises a bubbling "change" would close the pause menu and empty the overlay.
        if (e.target() == _navigator.get()) onScreenChanged();
    };
    _navigator->addEventListener(engine::Event::CHANGE, switched, lifetime());
    _navigator->addEventListener(engine::Event::CLEAR, switched, lifetime());
    registerScreens();

    // A texture scale above 1 appends each list's "_2x" companion (never with the scales 1 and 0.5).
    if (stageInfo.scaleFactor > 1) {
        for (auto& [key, list] : GlobalContent::ASSETS_DATA) {
            auto it = GlobalContent::ASSETS_DATA.find(key + "_2x");
            if (it != GlobalContent::ASSETS_DATA.end() && !it->second.empty())
                list.insert(list.end(), it->second.begin(), it->second.end());
        }
    }

    // What every screen needs before the first one loads: the fonts, the loading screen's
    // pictures and the level catalogue. The directories are loaded whole; a file the game names that
    // their listing lacks is said here (a file that is there but damaged is said by the store).
    const std::string scale = stageInfo.scaleDirectory();
    // With a scale directory of "1", for example, the fonts come from "fonts/1x" and the loading
    // pictures from "textures/1x/loading".
    const std::string fonts = "fonts/" + scale + "x";
    const std::string loading = "textures/" + scale + "x/loading";
    for (const char* face : Fonts::FACES) warnIfMissing(fonts + "/" + face + ".fnt");
    for (const char* file : ScreenLoading::FILES) warnIfMissing(loading + "/" + file);
    assets->enqueueFontDirectory(fonts);
    assets->enqueueDirectory(loading);
    assets->enqueue(LEVELS_FILE, false);
    // The store may still report progress after this Game has gone, so the callback tests the
    // token before it touches `this`.
    auto token = lifetime();
    assets->loadQueue([this, token](double ratio) {
        if (token.alive()) onFirstLoadProgress(ratio);
    });
}

void Game::onFirstLoadProgress(double ratio) {
    // Progress is reported as a fraction; anything below 1 means files are still loading and the
    // catalogue can't be read yet.
    if (ratio < 1) return;
    // The expected shape is an object whose "levels" member is an array, such as {"levels": []}.
    // An empty array passes this test; a bare array at the top level does not.
    const auto levels = GameContext::assets()->getObject("levels");
    if (!levels || !levels->is_object() || !levels->contains("levels") || !(*levels)["levels"].is_array()) {
        // The store has logged why it could not read the file; without the catalogue there is no game
        // to play: the run ends with exit code 2.
        engine::Log::error(std::string("Start-up stopped: ") + GlobalContent::APP_DIR + LEVELS_FILE +
                           (levels ? " has no \"levels\" array" : " is missing or not valid JSON"));
        // With no current runtime there is nothing to ask for an exit, and the flow simply stops:
        // startLoader() is never reached, so no screen loads.
        if (engine::Runtime* runtime = engine::Runtime::current()) runtime->requestExit(2);
        return;
    }
    engine::Stage* s = stage();
    // Off the stage there is no clock to delay on, so the loader starts at once. On the stage it
    // waits FIRST_LOAD_DELAY, 0.1 on the stage clock, and the lifetime token ties the pending call
    // to this Game.
    if (!s) {
        startLoader();
        return;
    }
    s->clock().delayCall([this] { startLoader(); }, FIRST_LOAD_DELAY, lifetime());
}

void Game::startLoader() {
    if (engine::Stage* s = stage()) GameContext::setGameClockParent(s->clockPtr());
    auto& loader = ScreenLoader::instance();
    if (engine::Stage* s = stage()) loader.setClock(s->clockPtr());
    auto token = lifetime();
    // The completion callback clears itself on its first call, because the loader would otherwise
    // run it after later screen loads too and attach the game clock again.
    loader.init(_navigator, GameContext::assets(), GlobalContent::ASSETS_DATA, "", {}, [token] {
        if (!token.alive()) return;
        // Once: the first screen's assets are in, the game clock starts.
        ScreenLoader::instance().setOnLoadComplete(nullptr);
        GameContext::attachGameClock();
    });
    loader.loaderScreenID = SCREEN_LOADING;
    loader.soundManager = &framework::SoundEngine::instance();
    // The first screen is loaded straight away: no other screen shows before it.
    const std::string first = firstScreenID();
    // Comes after init(), which hands over the whole manifest, so that this list replaces the
    // manifest's entry for the first screen. The function is called only now because it may read
    // ASSETS_DATA, as the map explorer's does.
    if (_firstScreen.assets) loader.setAssetsForScreen(first, _firstScreen.assets());
    loader.loadScreen(nullptr, first);
    // The splash has done its work once the first screen has been asked for. It is disposed here
    // and the reference dropped, so it can't show behind later screens.
    if (_splash) {
        _splash->removeFromParent(true);
        _splash.reset();
    }
}

void Game::registerScreens() {
    // These two adapters turn member functions into navigator callbacks, the first dropping the
    // event and the second passing it on for handlers that need its data. Both hold a bare `this`
    // with no lifetime token, so the navigator must not raise them once the Game is gone.
    auto handler = [this](void (Game::*fn)()) {
        return std::function<void(engine::Event&)>([this, fn](engine::Event&) { (this->*fn)(); });
    };
    auto withEvent = [this](void (Game::*fn)(engine::Event&)) {
        return std::function<void(engine::Event&)>([this, fn](engine::Event& e) { (this->*fn)(e); });
    };
    auto& nav = *_navigator;
    nav.addScreen(SCREEN_LOADING, KelvoScreen::createNavigatorItem(screen<ScreenLoading>(SCREEN_LOADING)));
    nav.addScreen(SCREEN_TITLE, KelvoScreen::createNavigatorItem(
                                    screen<ScreenTitle>(SCREEN_TITLE), SELECT_GAME_MODE,
                                    handler(&Game::loadWorldMap), OPEN_ATLAS, handler(&Game::loadAtlas)));
    nav.addScreen(
        SCREEN_GAME,
        KelvoScreen::createNavigatorItem(
            screen<ScreenGame>(SCREEN_GAME), PAUSE_GAME, withEvent(&Game::onPauseGame), RESUME_GAME,
            handler(&Game::closePauseMenu), RETRY_GAME, handler(&Game::enterLevel), BACK_TO_WORLDMAP,
            handler(&Game::onBackToWorldMap), FINISH_LEVEL, withEvent(&Game::onFinishLevel)));
    nav.addScreen(SCREEN_MINIGAME,
                  KelvoScreen::createNavigatorItem(
                      screen<ScreenMinigame>(SCREEN_MINIGAME), PAUSE_GAME, withEvent(&Game::onPauseGame),
                      RESUME_GAME, handler(&Game::closePauseMenu), FINISH_MINIGAME,
                      handler(&Game::onFinishMinigame), BACK_TO_WORLDMAP, handler(&Game::onBackToWorldMap),
                      GAME_WIN, std::function<void(engine::Event&)>([this](engine::Event& e) {
                          // Answered here; Game's own listener must not answer it again.
                          e.stopPropagation();
                          onGameWin();
                      })));
    nav.addScreen(SCREEN_WIN, KelvoScreen::createNavigatorItem(screen<ScreenWin>(SCREEN_WIN), BACK_TO_TITLE,
                                                               handler(&Game::onBackToTitle)));
    nav.addScreen(SCREEN_LOSE, KelvoScreen::createNavigatorItem(screen<ScreenLose>(SCREEN_LOSE),
                                                                BACK_TO_TITLE, handler(&Game::onBackToTitle),
                                                                RETRY_GAME, handler(&Game::enterLevel)));
    nav.addScreen(SCREEN_ATLAS,
                  KelvoScreen::createNavigatorItem(screen<ScreenAtlas>(SCREEN_ATLAS), BACK_TO_TITLE,
                                                   handler(&Game::onBackToTitle)));
    nav.addScreen(SCREEN_WORLDMAP,
                  KelvoScreen::createNavigatorItem(screen<ScreenWorldMap>(SCREEN_WORLDMAP), BACK_TO_TITLE,
                                                   handler(&Game::onBackToTitle), CHOOSE_LEVEL,
                                                   withEvent(&Game::onChooseLevel)));

    // Skipped when the identifier is already registered, which lets a caller name one of the
    // game's own screens with an empty item, as LevelShortcut does with the world map.
    if (!_firstScreen.id.empty() && !nav.hasScreen(_firstScreen.id))
        nav.addScreen(_firstScreen.id, _firstScreen.item);

    // Listeners on the Game itself catch win and lose events that bubble up from a screen without
    // an entry of its own for them. LEAVE_GAME is raised on this object by leaveGameCleanup().
    addEventListener(
        GAME_WIN, [this](engine::Event&) { onGameWin(); }, lifetime());
    addEventListener(
        GAME_LOSE, [this](engine::Event&) { onGameLose(); }, lifetime());
    addEventListener(
        LEAVE_GAME, [this](engine::Event&) { onLeaveGame(); }, lifetime());
}

void Game::loadScreen(const std::string& id) {
    ScreenLoader::instance().loadScreen(nullptr, id);
}

void Game::loadWorldMap() {
    loadScreen(SCREEN_WORLDMAP);
}

void Game::loadAtlas() {
    loadScreen(SCREEN_ATLAS);
}

void Game::onChooseLevel(engine::Event& e) {
    // The level may come as ChooseLevelData or as a plain int. An event with neither leaves -1,
    // which goes to the catalogue like any other index and counts as locked if setCurrentLevel()
    // returns false.
    int index = -1;
    if (auto* d = e.dataAs<ChooseLevelData>())
        index = d->levelIndex;
    else if (auto* i = e.dataAs<int>())
        index = *i;
    if (!GameContext::levels().setCurrentLevel(index)) {
        engine::Log::info("Level " + std::to_string(index) + " is not unlocked yet!");
        return;
    }
    enterLevel();
}

void Game::enterLevel() {
    auto& s = services();
    // Runs for a retry as well as for a newly chosen level, so level achievements start afresh on
    // each attempt. The reset comes before the creation, or the new ones would be reset as well.
    if (s.resetAchievements) s.resetAchievements(std::string("level_specific"));
    if (s.createAchievements) s.createAchievements(std::string("level_specific"));
    const std::string theme = GlobalContent::currentTheme.value_or("");
    // The level's assets are the game screen's list plus the one for the theme: a theme "x" adds
    // the manifest entry named by SCREEN_GAME followed by "-x". The list must be set before
    // loadScreen(), which loads what is registered at that moment.
    auto list = listWith(SCREEN_GAME, theme.empty() ? std::string() : std::string(SCREEN_GAME) + "-" + theme);
    ScreenLoader::instance().setAssetsForScreen(SCREEN_GAME, std::move(list));
    loadScreen(SCREEN_GAME);
}

void Game::onFinishLevel(engine::Event&) {
    closePauseMenu();
    ILevelCatalogue& levels = GameContext::levels();
    std::string minigame;
    // Read before nextLevel() moves the catalogue on, since the minigame belongs to the level just
    // finished. Data that is no object, or whose "minigame" is missing or no string, counts as
    // having none.
    if (auto data = levels.getLevelData(levels.currentLevel()))
        if (data->is_object() && data->contains("minigame") && (*data)["minigame"].is_string())
            minigame = (*data)["minigame"].get<std::string>();
    if (!minigame.empty()) {
        if (Minigames::has(minigame)) {
            // The check uses the name as the level spells it, while the asset list is looked up in
            // lower case: "Puzzle" would load the manifest entry ending in "-puzzle".
            enterMinigame(lower(minigame));
            levels.nextLevel();
            return;
        }
        engine::Log::warning("Level " + std::to_string(levels.currentLevel()) +
                             " names no known minigame (\"" + minigame + "\"): straight to the world map");
    }
    engine::Log::info("_onFinishLevel");
    levels.nextLevel();
    loadWorldMap();
}

void Game::enterMinigame(const std::string& name) {
    auto list = listWith(SCREEN_MINIGAME, std::string(SCREEN_MINIGAME) + "-" + name);
    ScreenLoader::instance().setAssetsForScreen(SCREEN_MINIGAME, std::move(list));
    loadScreen(SCREEN_MINIGAME);
}

void Game::onFinishMinigame() {
    // The theme belongs to the level just played, so it is dropped before the map shows. The mode
    // stays set, which keeps the run going for the next level.
    GlobalContent::currentTheme.reset();
    loadWorldMap();
}

void Game::onBackToWorldMap() {
    leaveGameCleanup();
    // Left through the pause menu: it goes with the level, also when no mode was set.
    closePauseMenu();
    ILevelCatalogue& levels = GameContext::levels();
    // Advances only when leaving from the game screen with a finished level on record. On the way
    // to a minigame onFinishLevel() has already called nextLevel(), so advancing again from there
    // would skip a level.
    if (_navigator->activeScreenID() == SCREEN_GAME && levels.hasLastFinishedLevelData()) levels.nextLevel();
    loadWorldMap();
}

void Game::onBackToTitle() {
    leaveGameCleanup();
    loadScreen(SCREEN_TITLE);
}

void Game::leaveGameCleanup() {
    if (GlobalContent::currentMode) {
        // Ends the run through onLeaveGame(), which clears the mode. A second call therefore skips
        // this block and only resets the scores.
        dispatchEventWith(LEAVE_GAME);
        auto& loader = ScreenLoader::instance();
        // A minigame that was loaded but isn't the active screen would keep its assets in the
        // store, so they are released here. While it is active they are still in use and stay.
        if (loader.lastLoadedScreen() == SCREEN_MINIGAME && _navigator->activeScreenID() != SCREEN_MINIGAME)
            loader.unloadLastLoadedScreen();
    }
    if (services().resetAllScores) services().resetAllScores();
}

void Game::onLeaveGame() {
    // The final check comes before the resets below, which would wipe the progress it looks at.
    check(std::nullopt);
    if (GlobalContent::currentMode) {
        auto& s = services();
        if (s.resetAchievements) {
            s.resetAchievements(std::string("mode_specific"));
            s.resetAchievements(std::string("level_specific"));
            // The mode and theme themselves serve as tags here, so both must still hold their
            // values; they are cleared only after this block.
            s.resetAchievements(GlobalContent::currentMode);
            s.resetAchievements(GlobalContent::currentTheme);
        }
    }
    GlobalContent::currentMode.reset();
    GlobalContent::currentTheme.reset();
    closePauseMenu();
}

void Game::check(const std::optional<std::string>& tag) {
    if (services().checkAchievements) services().checkAchievements(tag);
}

void Game::onGameWin() {
    _navigator->showScreen(SCREEN_WIN);
    // The mode is still set at this point, since winning doesn't raise LEAVE_GAME. It is cleared
    // when the player goes back to the title.
    check(GlobalContent::currentMode);
}

void Game::onGameLose() {
    _navigator->showScreen(SCREEN_LOSE);
    check(GlobalContent::currentMode);
}

void Game::onPauseGame(engine::Event& e) {
    // Never two menus: a pause asked for while one is open (the back key, the application going to
    // the background) leaves that one as it is. One whose screen went without it is replaced.
    if (_pauseMenu && !_pauseMenu->isDisposed() && _pauseMenu->stage()) return;
    GameContext::setPaused(true);
    // With no menu installed the game still pauses; RESUME_GAME lifts it through closePauseMenu(),
    // which works without a menu.
    if (!services().createPauseMenu) return;
    auto menu = services().createPauseMenu();
    auto* pauseMenu = dynamic_cast<IPauseMenu*>(menu.get());
    if (!pauseMenu) throw std::logic_error("The pause menu must implement IPauseMenu");
    if (services().setMapCountriesVisible) services().setMapCountriesVisible(false);
    KelvoScreen::PausableList elements;
    // The screen may send the elements to pause with the event; without them the menu gets an
    // empty list. It also gets a shared reference to the active screen, or null if that screen
    // isn't a KelvoScreen.
    if (auto* list = e.dataAs<KelvoScreen::PausableList>()) elements = *list;
    std::shared_ptr<KelvoScreen> screen;
    if (auto* active = dynamic_cast<KelvoScreen*>(_navigator->activeScreen()))
        screen = active->sharedAs<KelvoScreen>();
    pauseMenu->initialize(elements, screen);
    // Disposes a leftover menu whose screen went without it. closePauseMenu() also lifts the
    // pause, so the pause must be set again right after it or the game would run on behind the new
    // menu.
    closePauseMenu();
    GameContext::setPaused(true);
    _pauseMenu = menu;
    _overlay->addChild(menu);
}

void Game::closePauseMenu() {
    if (_pauseMenu) {
        // The member is emptied before the menu is removed, so code that runs during its disposal
        // and calls back here finds no open menu and doesn't remove it twice.
        auto menu = std::move(_pauseMenu);
        _pauseMenu.reset();
        menu->removeFromParent(true);
    }
    // Outside the test on purpose: the pause is lifted even when no menu was open.
    GameContext::setPaused(false);
}

void Game::onScreenChanged() {
    // What the overlay shows belongs to the screen that just left.
    closePauseMenu();
    if (_overlay) _overlay->removeChildren(true);
}

void Game::dispose() {
    // The menu is closed and the game clock detached while the display tree still stands; the base
    // class then disposes the children, the navigator and overlay among them.
    closePauseMenu();
    GameContext::detachGameClock();
    engine::Sprite::dispose();
}

}  // namespace app
