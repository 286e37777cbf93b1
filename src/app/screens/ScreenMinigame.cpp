#include "app/screens/ScreenMinigame.h"

#include "app/game/GameContext.h"
#include "app/game/GameFlow.h"
#include "app/game/GlobalContent.h"
#include "app/game/ILevelCatalogue.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/levels/Level.h"
#include "app/game/ui/HUD.h"
#include "app/minigames/AMinigame.h"
#include "app/minigames/Minigames.h"
#include "app/screens/pause/PauseMenu.h"
#include "app/utils/StateParts.h"

#include "framework/display/GameClock.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Quad.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace app {

namespace {

// The screen alive now, for `dump state`.
struct Live {
    engine::LifetimeToken alive = engine::LifetimeToken::expired();
    ScreenMinigame* screen = nullptr;
};
Live& live() {
    static Live l;
    return l;
}

std::optional<std::string>& requested() {
    static std::optional<std::string> name;
    return name;
}

}  // namespace

ScreenMinigame::ScreenMinigame() : _lastState(std::make_unique<nlohmann::json>()) {
    setName("screenMinigame");
    live() = {lifetime(), this};
}

ScreenMinigame::~ScreenMinigame() = default;

ScreenMinigame* ScreenMinigame::current() {
    return live().alive.alive() ? live().screen : nullptr;
}

void ScreenMinigame::playNext(const std::string& name) {
    if (name.empty())
        requested().reset();
    else
        requested() = name;
}

std::optional<std::string> ScreenMinigame::nextRequested() {
    return requested();
}

void ScreenMinigame::installState() {
    StateParts::add(STATE_KEY, []() -> nlohmann::json {
        if (ScreenMinigame* screen = current()) return screen->state();
        return nullptr;
    });
}

std::string ScreenMinigame::_chooseName() const {
    if (auto name = requested()) return *name;
    // The level just finished: the flow has already made the next one current.
    ILevelCatalogue& levels = GameContext::levels();
    if (const auto record = levels.getLevelData(levels.currentLevel() - 1); record && record->is_object())
        if (auto it = record->find("minigame"); it != record->end() && it->is_string())
            return it->get<std::string>();
    return {};
}

void ScreenMinigame::initialize() {
    _requested = requested().has_value();
    const std::string name = _chooseName();
    requested().reset();
    _name = name;

    // The game of that name, its display built.
    try {
        _minigame = Minigames::create(name);
    } catch (const std::exception& e) {
        _minigame.reset();
        return _refuse(e.what());
    }
    if (!_minigame) return _refuse("");
    _minigame->addEventListener(
        Level::END_LEVEL, [this](engine::Event&) { _onEnd(); }, _endListening.token());
    addChild(_minigame);

    // The plain HUD on top, in the slot the game reaches it through.
    _hud = std::make_shared<HUD>();
    GameContext::setHud(_hud);
    addChild(_hud);

    _pausableElements = _minigame->pausableElements();

    addEventListener(
        AMinigame::MINIGAME_FADE_OUT_COMPLETE, [this](engine::Event&) { _onFadeOutComplete(); },
        _fadeOutListening.token());
    // Left through the pause menu: nothing of the game may count any more.
    addEventListener(
        GameFlow::BACK_TO_WORLDMAP, [this](engine::Event&) { _onLeave(); }, lifetime());

    // From black; the game starts when the black has gone.
    _fade = _makeFade(1);
    framework::GameClock::get().tween(*_fade, FADE_IN_DURATION,
                                      {.alpha = 0.0f, .onComplete = [this] { _onFadeInComplete(); }});

    _listenToHudPause();
    setBackBtnHandler([this] { _pause(); });
}

std::shared_ptr<engine::Quad> ScreenMinigame::_makeFade(float alpha) {
    const auto& stage = framework::StageDescription::current();
    auto fade = std::make_shared<engine::Quad>(static_cast<float>(stage.width),
                                               static_cast<float>(stage.height), 0x000000);
    fade->setName(FADE_NAME);
    fade->setAlpha(alpha);
    // It darkens, it does not stand in the way of the pause button.
    fade->setTouchable(false);
    addChild(fade);
    return fade;
}

void ScreenMinigame::_refuse(const std::string& error) {
    _refused = true;
    const std::string name = "\"" + _name + "\"";
    const std::string level = "Level " + std::to_string(GameContext::levels().currentLevel() - 1);
    std::string line;
    if (error.empty())
        line = _requested ? "No known minigame " + name : level + " names no known minigame (" + name + ")";
    else
        line = _requested ? "The minigame " + name + " cannot be built (" + error + ")"
                          : level + " names a minigame that cannot be built (" + name + ": " + error + ")";
    engine::Log::warning(line + ": straight to the world map");
    // Not from inside the screen's own showing: at the next frame of the game clock. The level was
    // finished, so the campaign goes on as after any minigame.
    framework::GameClock::get().delayCall(
        [this] {
            setTouchable(false);
            dispatchEventWith(GameFlow::FINISH_MINIGAME, true);
        },
        0, lifetime());
}

void ScreenMinigame::_onFadeInComplete() {
    if (_fade) {
        removeChild(_fade.get(), true);
        _fade.reset();
    }
    if (_minigame && !_leaving) _minigame->start();
}

void ScreenMinigame::_onEnd() {
    _endListening.end();
    if (!_minigame || _leaving) return;
    _over = true;
    if (AchievementsManager::hasInstance()) {
        auto& achievements = AchievementsManager::instance();
        if (!_minigame->defeat()) achievements.addValue({FINISHED_PROPERTY}, 1);
        achievements.checkAchievements(GlobalContent::currentTheme);
        achievements.checkAchievements(std::nullopt);
        // The counter starts again from its initial value at the next game.
        achievements.resetAchievements(std::string(MINIGAME_TAG));
    }
    framework::GameClock::get().delayCall([this] { _fadeOut(); }, END_DELAY, lifetime());
}

void ScreenMinigame::_fadeOut() {
    if (_leaving) return;
    setTouchable(false);
    _fade = _makeFade(0);
    framework::GameClock::get().tween(*_fade, FADE_OUT_DURATION,
                                      {.alpha = 1.0f, .onComplete = [this] {
                                           const auto self = sharedAs<ScreenMinigame>();
                                           if (_minigame) {
                                               *_lastState = _minigame->state();
                                               _pausableElements.clear();
                                               removeChild(_minigame.get(), true);
                                               _minigame.reset();
                                           }
                                           _fadedOut = true;
                                           if (_fade) {
                                               removeChild(_fade.get(), true);
                                               _fade.reset();
                                           }
                                           dispatchEventWith(AMinigame::MINIGAME_FADE_OUT_COMPLETE, true);
                                       }});
}

void ScreenMinigame::_onFadeOutComplete() {
    _fadeOutListening.end();
    setTouchable(false);
    dispatchEventWith(GameFlow::FINISH_MINIGAME, true);
}

void ScreenMinigame::_listenToHudPause() {
    if (!_hud) return;
    _hud->addEventListener(
        GameFlow::PAUSE_GAME, [this](engine::Event&) { _pause(); }, _hudPauseListening.token());
}

void ScreenMinigame::_pause() {
    // Never two menus; nothing to pause once the game has gone or the player is leaving.
    if (GameContext::paused() || _pausing || _paused || _refused || _fadedOut || _leaving || isDisposed() ||
        !_minigame)
        return;
    const auto self = sharedAs<ScreenMinigame>();
    _hudPauseListening.end();
    // Set before asking: the menu keeps this handler while it is open and gives it back when it goes.
    setBackBtnHandler([this] { _resume(); });
    if (_hud) _hud->setTouchable(false);
    _paused = true;
    _pausing = true;
    dispatchEventWith(GameFlow::PAUSE_GAME, false, _pausableElements);
    _pausing = false;
    addEventListener(
        PauseMenu::RESUME_FROM_PAUSE_MENU, [this](engine::Event&) { _resume(); }, _menuListening.token());
}

void ScreenMinigame::_resume() {
    if (!_paused || _leaving) return;
    _paused = false;
    _menuListening.end();
    const auto self = sharedAs<ScreenMinigame>();
    // The flow removes the menu: the game resumes and the game clock runs again.
    dispatchEventWith(GameFlow::RESUME_GAME, true);
    setBackBtnHandler([this] { _pause(); });
    if (_hud) _hud->setTouchable(true);
    _listenToHudPause();
}

void ScreenMinigame::_onLeave() {
    if (_leaving) return;
    _leaving = true;
    _paused = false;
    _menuListening.end();
    _hudPauseListening.end();
    _endListening.end();
    swallowBackKey();
    setTouchable(false);
    // The menu resumed the game as it went: it stands still until the world map replaces it.
    if (_minigame) _minigame->pause();
}

void ScreenMinigame::deactivate() {
    if (!GameContext::paused()) _pause();
}

nlohmann::json ScreenMinigame::state() const {
    if (_refused) return nullptr;
    nlohmann::json j = _minigame ? _minigame->state() : *_lastState;
    if (j.is_null()) return nullptr;
    if (_fadedOut)
        j["phase"] = AMinigame::PHASE_ENDED;
    else if (_over)
        j["phase"] = AMinigame::PHASE_ENDING;
    return j;
}

void ScreenMinigame::_destroy() {
    _endListening.end();
    _hudPauseListening.end();
    _menuListening.end();
    _fadeOutListening.end();
    const auto hud = _hud;
    while (numChildren() > 0) removeChildAt(0, true);
    if (hud && GameContext::hud().get() == hud.get()) GameContext::setHud(nullptr);
    _pausableElements.clear();
    _minigame.reset();
    _hud.reset();
    _fade.reset();
    framework::KelvoScreen::_destroy();
}

}  // namespace app
