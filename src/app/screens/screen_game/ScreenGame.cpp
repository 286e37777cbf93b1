#include "app/screens/screen_game/ScreenGame.h"

#include "app/display/EndLevelPopup.h"
#include "app/display/GlobalAnimationManager.h"
#include "app/game/GameContext.h"
#include "app/game/GameFlow.h"
#include "app/game/GlobalContent.h"
#include "app/game/LevelManager.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapCountries.h"
#include "app/game/levels/Gameplays.h"
#include "app/game/levels/Level.h"
#include "app/game/ui/GameHUD.h"
#include "app/game/ui/TimeBar.h"
#include "app/screens/pause/PauseMenu.h"
#include "app/tuto/ITutoManager.h"
#include "app/utils/StateParts.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/utils/StageDescription.h"
#include "framework/events/WheelHandler.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Quad.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace app {

namespace {

// The run's services this screen reads and reports to, the HUD slot and the flow's pause state.
LevelManager& levels() {
    return LevelManager::instance();
}
GlobalAnimationManager& ticks() {
    return GlobalAnimationManager::instance();
}
framework::SoundEngine& sound() {
    return framework::SoundEngine::instance();
}
void setHudSlot(const std::shared_ptr<GameHUD>& hud) {
    GameContext::setHud(hud);
}
void clearHudSlot(const GameHUD* hud) {
    if (hud && GameContext::hud().get() == hud) GameContext::setHud(nullptr);
}
void showMapArt() {
    if (MapCountries::hasInstance()) MapCountries::instance().setVisible(true);
}
bool menuOpen() {
    return GameContext::paused();
}
float stageWidth() {
    return static_cast<float>(framework::StageDescription::current().width);
}
float stageHeight() {
    return static_cast<float>(framework::StageDescription::current().height);
}

// The screen alive now, for `dump state`.
struct Live {
    engine::LifetimeToken alive = engine::LifetimeToken::expired();
    ScreenGame* screen = nullptr;
};
Live& live() {
    static Live l;
    return l;
}

std::string gameplayOf(const nlohmann::json* record) {
    if (record && record->is_object())
        if (auto it = record->find("gameplay"); it != record->end() && it->is_string())
            return it->get<std::string>();
    return {};
}

}  // namespace

ScreenGame::ScreenGame() {
    setName("screenGame");
    live() = {lifetime(), this};
}

ScreenGame::~ScreenGame() = default;

ScreenGame* ScreenGame::current() {
    return live().alive.alive() ? live().screen : nullptr;
}

void ScreenGame::installState() {
    StateParts::add(
        STATE_KEY,
        []() -> nlohmann::json {
            if (ScreenGame* screen = current()) return screen->state();
            return nullptr;
        });
    StateParts::add(MAP_STATE_KEY,
                    []() -> nlohmann::json {
                        ScreenGame* screen = current();
                        if (!screen || !screen->map()) return nullptr;
                        // The stage point of the picture's top-left corner: the map's x and y whenever no
                        // zoom runs.
                        const Map& map = *screen->map();
                        const engine::Point origin = map.localToGlobal({0, 0});
                        return {{"x", origin.x}, {"y", origin.y}, {"scale", map.scaleX()}};
                    });
}

void ScreenGame::initialize() {
    _open();
}

void ScreenGame::_open() {
    GlobalContent::currentMode = GlobalContent::MODE_GAME;
    _phase = Phase::FadingIn;
    _inLevel = false;
    _refused = false;
    _result = {};
    _stars = 0;

    // The gameplay first: a record no gameplay can play builds nothing.
    const int index = levels().currentLevel();
    nlohmann::json* record = levels().levelRecord(index);
    const std::string gameplay = gameplayOf(record);
    if (!record) return _refuse(index, "is not in the catalogue");
    if (!Gameplays::has(gameplay)) return _refuse(index, "names no known gameplay (\"" + gameplay + "\")");

    // The map, without its wheel zoom.
    _map = std::make_shared<Map>();
    addChild(_map);
    if (auto* wheel = _map->wheelHandler()) wheel->setEnabled(false);

    // The level of the record's gameplay, on the catalogue's own record.
    try {
        _level = Gameplays::create(gameplay, _map, *record);
    } catch (const std::exception& e) {
        _level.reset();
        _clearPlay();
        return _refuse(index, "cannot be built: " + std::string(e.what()));
    }
    if (!_level) {
        _clearPlay();
        return _refuse(index, "cannot be built by its gameplay \"" + gameplay + "\"");
    }
    _level->addEventListener(
        Level::END_LEVEL, [this](engine::Event& e) { _onEndLevel(e); }, _levelListening.token());
    addChild(_level);

    // The HUD, in the slot the level reaches it through.
    _hud = std::make_shared<GameHUD>();
    setHudSlot(_hud);
    _listenToHudPause();
    addChild(_hud);
    _hud->fadeIn();

    // What the pause menu freezes, bottom to top.
    _pausableElements = {_map, _level, _hud};

    // From black; the level starts when the black has gone.
    _fade = _makeFade(1);
    framework::GameClock::get().tween(*_fade, FADE_DURATION,
                                      {.alpha = 0.0f, .onComplete = [this] { _onFadeInComplete(); }});

    setBackBtnHandler([this] { _pause(); });

    const std::string music = Gameplays::musicOf(gameplay);
    if (sound().hasSoundRegistered(music))
        sound().playMusic(music, MUSIC_VOLUME);
    else
        engine::Log::warning("Level " + std::to_string(index) + ": no music " + music);
}

std::shared_ptr<engine::Quad> ScreenGame::_makeFade(float alpha) {
    auto fade = std::make_shared<engine::Quad>(stageWidth(), stageHeight(), 0x000000);
    fade->setName(FADE_NAME);
    fade->setAlpha(alpha);
    // It darkens, it does not stand in the way of the pause button.
    fade->setTouchable(false);
    addChild(fade);
    return fade;
}

void ScreenGame::_onFadeInComplete() {
    if (_fade) {
        removeChild(_fade.get(), true);
        _fade.reset();
    }
    if (!_level) return;
    _inLevel = true;
    _level->launch(ITutoManager::current().isAvailable(_level->tutoName()));
}

void ScreenGame::_refuse(int index, const std::string& why) {
    _refused = true;
    engine::Log::warning("Level " + std::to_string(index) + " " + why + ": back to the world map");
    // Not from inside the screen's own showing: at the next frame of the game clock.
    framework::GameClock::get().delayCall([this] { dispatchEventWith(GameFlow::BACK_TO_WORLDMAP, true); }, 0,
                                          lifetime());
}

void ScreenGame::_onEndLevel(engine::Event& e) {
    _levelListening.end();
    const auto self = sharedAs<ScreenGame>();  // GAME_LOSE replaces this screen at once
    _inLevel = false;
    _phase = Phase::Result;
    LevelResult result;
    if (const auto* raised = e.dataAs<LevelResult>()) result = *raised;
    _stars = result.score;
    const int index = _level ? _level->index() : levels().currentLevel();

    // The result passed on carries the best score; the popup shows this play's.
    const int stored = levels().getLevelScore(index);
    if (stored > 0 && stored > result.score) result.score = stored;
    _result = result;

    if (_hud) {
        _hud->fadeOut();
        _hud->hidePauseBtn();
    }

    // Never won: the lose screen, and nothing more here.
    if (result.score == 0) {
        dispatchEventWith(GameFlow::GAME_LOSE, true);
        return;
    }

    // The popup of this play's stars, between the map and the level.
    levels().saveLevel(index, _stars);
    _popup = std::make_shared<EndLevelPopup>(_stars);
    _popup->setPosition(static_cast<float>(framework::half(framework::StageDescription::current().width)),
                        static_cast<float>(framework::half(framework::StageDescription::current().height)));
    _popup->addEventListener(
        EndLevelPopup::FADE_IN_COMPLETE, [this](engine::Event&) { _onPopupUnfolded(); },
        _popupListening.token());
    addChildAt(_popup, 1);
    if (sound().hasSoundRegistered(WIN_SOUND)) sound().playSound(WIN_SOUND);
}

void ScreenGame::_onPopupUnfolded() {
    _popupListening.end();
    _phase = Phase::Popup;
    const auto token = _choiceListening.token();
    _popup->addEventListener(
        EndLevelPopup::TOUCH_NEXT_BUTTON, [this](engine::Event&) { _onNext(); }, token);
    _popup->addEventListener(
        EndLevelPopup::TOUCH_RETRY_BUTTON, [this](engine::Event&) { _onRetry(); }, token);
    if (_level) _popup->displayLevelScoring(_level->levelClassName(), *_level);
}

void ScreenGame::_onNext() {
    _choiceListening.end();
    _phase = Phase::FadingOut;
    setTouchable(false);
    _fade = _makeFade(0);
    framework::GameClock::get().tween(
        *_fade, FADE_DURATION, {.alpha = 1.0f, .onComplete = [this] {
                                    const auto self = sharedAs<ScreenGame>();
                                    removeChild(_fade.get(), true);
                                    _fade.reset();
                                    dispatchEventWith(_result.gameWin ? GameFlow::GAME_WIN : GameFlow::FINISH_LEVEL,
                                                      true, _result);
                                }});
}

void ScreenGame::_onRetry() {
    // Everything of this play goes; the same level again on the assets already loaded.
    _choiceListening.end();
    const auto self = sharedAs<ScreenGame>();
    _clearPlay();
    _open();
}

void ScreenGame::_clearPlay() {
    _levelListening.end();
    _hudPauseListening.end();
    _menuListening.end();
    _popupListening.end();
    _choiceListening.end();
    // The popup may be the one raising the event that brought us here.
    const auto popup = _popup;
    const auto hud = _hud;
    while (numChildren() > 0) removeChildAt(0, true);
    clearHudSlot(hud.get());
    ticks().removeAllTicks();
    _pausableElements.clear();
    _map.reset();
    _level.reset();
    _hud.reset();
    _popup.reset();
    _fade.reset();
    _inLevel = false;
    setTouchable(true);
}

void ScreenGame::_listenToHudPause() {
    if (!_hud) return;
    _hud->addEventListener(
        GameFlow::PAUSE_GAME, [this](engine::Event&) { _pause(); }, _hudPauseListening.token());
}

void ScreenGame::_pause() {
    // Never two menus; nothing to pause on a refused level.
    if (menuOpen() || _pausing || _refused || isDisposed()) return;
    const auto self = sharedAs<ScreenGame>();
    _hudPauseListening.end();
    if (_hud) _hud->setTouchable(false);
    ticks().hideAll();
    _pausing = true;
    dispatchEventWith(GameFlow::PAUSE_GAME, false, _pausableElements);
    _pausing = false;
    addEventListener(
        PauseMenu::RESUME_FROM_PAUSE_MENU, [this](engine::Event&) { _onResumeFromMenu(); },
        _menuListening.token());
}

void ScreenGame::_onResumeFromMenu() {
    _menuListening.end();
    const auto self = sharedAs<ScreenGame>();
    // The flow removes the menu: the elements resume and the game clock runs again.
    dispatchEventWith(GameFlow::RESUME_GAME, true);
    setBackBtnHandler([this] { _pause(); });
    // After time up the HUD stays untouchable and its pause button is no longer heard.
    if (_hud && _hud->timebar().timeUp()) return;
    showMapArt();
    if (_hud) _hud->setTouchable(true);
    ticks().showAll();
    _listenToHudPause();
}

void ScreenGame::deactivate() {
    if (!menuOpen()) _pause();
}

ScreenGame::Phase ScreenGame::phase() const {
    if (!_inLevel || !_level) return _phase;
    switch (_level->phase()) {
        case Level::Phase::Waiting:
        case Level::Phase::Intro:
            return Phase::Intro;
        case Level::Phase::Playing:
            return Phase::Playing;
        case Level::Phase::Closing:
        case Level::Phase::Ended:
            return Phase::Closing;
    }
    return _phase;
}

const char* ScreenGame::phaseName(Phase phase) {
    switch (phase) {
        case Phase::FadingIn:
            return "fadingIn";
        case Phase::Intro:
            return "intro";
        case Phase::Playing:
            return "playing";
        case Phase::Closing:
            return "closing";
        case Phase::Result:
            return "result";
        case Phase::Popup:
            return "popup";
        case Phase::FadingOut:
            return "fadingOut";
    }
    return "";
}

nlohmann::json ScreenGame::state() const {
    if (!_level) return nullptr;
    nlohmann::json j = _level->state();
    j["phase"] = phaseName(phase());
    return j;
}

void ScreenGame::_destroy() {
    _clearPlay();
    framework::KelvoScreen::_destroy();
}

}  // namespace app
