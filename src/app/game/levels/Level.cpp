/*
 * Runs the part of a play common to all gameplays, as a one-way walk through the phases from
 * Waiting to Ended. Each step is triggered by an event of the HUD, its time bar or the tutorial,
 * and each subscription is tied to a lifetime member that is ended once it has served or when the
 * level closes. The phase checks make late or repeated events harmless. The score stays in
 * ScoreManager during play; _end reports it, announces it and then clears it.
 */
#include "app/game/levels/Level.h"

#include "app/game/GameFlow.h"
#include "app/display/EndPanelTop.h"
#include "app/game/LevelManager.h"
#include "app/game/ScoreManager.h"
#include "app/game/display/Map.h"
#include "app/game/levels/LevelResult.h"
#include "app/game/ui/AlertGameIntro.h"
#include "app/game/ui/AlertTimeUp.h"
#include "app/game/ui/GameHUD.h"
#include "app/game/ui/TimeBar.h"
#include "app/tuto/ITutoManager.h"
#include "app/tuto/Tuto.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace app {

namespace {

// The run's services a level reports to.
LevelManager& levels() {
    return LevelManager::instance();
}
ScoreManager& scores() {
    return ScoreManager::instance();
}
ITutoManager& tutorials() {
    return ITutoManager::current();
}

// A record that is no object, or whose `gameplay` is missing or not a string, gives an empty name;
// the level class name is then just "Level".
std::string gameplayOf(const nlohmann::json& record) {
    if (record.is_object())
        if (auto it = record.find("gameplay"); it != record.end() && it->is_string())
            return it->get<std::string>();
    return {};
}

}  // namespace

// The record is held by reference, so it must outlive the level. The index is taken from
// LevelManager now and kept, so the current level must be set before construction.
Level::Level(std::shared_ptr<Map> map, nlohmann::json& configuration)
    : _configuration(configuration),
      _map(std::move(map)),
      _gameplay(gameplayOf(configuration)),
      _index(levels().currentLevel()) {
    setName("level");
}

Level::~Level() = default;

GameHUD* Level::_hud() {
    return GameHUD::current();
}

std::string Level::levelClassName() const {
    return _gameplay + CLASS_SUFFIX;
}

std::string Level::tutoName() const {
    return levelClassName() + TUTO_SUFFIX;
}

int Level::duration() const {
    if (!_configuration.is_object()) return 0;
    auto it = _configuration.find("duration");
    // Only JSON integers count: 60000 is a limit, while 60000.0 or "60000" leaves the level
    // untimed.
    if (it == _configuration.end() || !it->is_number_integer()) return 0;
    // A negative or absurd limit is bad data: the level is played untimed.
    const auto ms = it->get<long long>();
    // Checked as long long before narrowing, so 3000000000 gives 0 instead of wrapping in a 32-bit
    // int.
    return ms > 0 && ms <= std::numeric_limits<int>::max() ? static_cast<int>(ms) : 0;
}

bool Level::timed() const {
    return duration() > 0;
}

void Level::launch(bool showTuto) {
    if (_phase != Phase::Waiting || isDisposed()) return;
    _phase = Phase::Intro;
    GameHUD* hud = _hud();
    // The bar waits above the screen until _startLevel drops it in.
    if (hud && timed()) hud->timebar().init(levels().getLevelDuration(_index).value_or(duration()));
    // The tutorial; the gameplay calls its init when it wants.
    if (showTuto) _createTuto();
    // READY?/GO!, then play.
    if (!hud) {
        // Without a HUD no INTRO_FINISH would ever come, so the handler is called directly; the
        // phase is already Intro, which it requires.
        engine::Log::warning("Level " + std::to_string(_index) +
                             ": no HUD, the play starts without READY/GO");
        _onAlertStartLevelFinished();
        return;
    }
    // Subscribed before the alert starts, so that even an immediate finish is heard.
    hud->addEventListener(
        AlertGameIntro::INTRO_FINISH, [this](engine::Event&) { _onAlertStartLevelFinished(); },
        _introListening.token());
    hud->alertStartLevel();
}

void Level::_createTuto() {
    const std::string name = tutoName();
    _tuto = tutorials().createTuto(name);
    if (!_tuto) {
        engine::Log::warning("Level " + std::to_string(_index) + ": no tutorial " + name);
        return;
    }
    _tuto->addEventListener(
        Tuto::TUTO_FINISHED, [this](engine::Event&) { _onTutoFinished(); }, _tutoListening.token());
}

void Level::_onTutoFinished() {
    if (!_tuto) return;
    const std::string name = tutoName();
    // tutoName() was read first and the tutorial is dropped before the manager is told, so the
    // level no longer holds it when the name is stored.
    _dropTuto();
    levels().finishTutorial(name);
}

void Level::_dropTuto() {
    _tutoListening.end();
    if (!_tuto) return;
    // Held until the call returns: the tutorial may be the one dispatching.
    const std::shared_ptr<Tuto> tuto = std::move(_tuto);
    tuto->removeEventListeners();
    tuto->removeFromParent(true);
    tuto->dispose();
}

void Level::_onAlertStartLevelFinished() {
    _introListening.end();
    // If the level began closing or ended during the intro, the late event must not put it back
    // into play.
    if (_phase != Phase::Intro) return;
    _startLevel();
}

void Level::_startLevel() {
    _phase = Phase::Playing;
    GameHUD* hud = _hud();
    // An untimed level, or one without a HUD, only changes phase here; its end must come from the
    // gameplay calling _end.
    if (!hud || !timed()) return;
    // Both listeners are in place before the bar starts, so an early TIME_ELAPSED is not lost.
    hud->addEventListener(
        AlertTimeUp::TIME_UP_FINISHED, [this](engine::Event&) { _onTimeUpFinished(); },
        _timeUpListening.token());
    hud->timebar().addEventListener(
        TimeBar::TIME_ELAPSED, [this](engine::Event&) { _onTimeUp(); }, _timebarListening.token());
    hud->timebar().start();
    hud->fadeInTimebar();
}

void Level::_onTimeUp() {
    _timebarListening.end();
    _beginClosing();
    if (GameHUD* hud = _hud()) hud->timebar().pause();
}

void Level::_onTimeUpFinished() {
    _timeUpListening.end();
    _end();
}

void Level::_beginClosing() {
    // Waiting and Ended are left alone, so a late call cannot bring an ended level back to
    // Closing.
    if (_phase == Phase::Intro || _phase == Phase::Playing) _phase = Phase::Closing;
}

void Level::_disposeChildren() {
    while (numChildren() > 0) removeChildAt(0, true);
}

void Level::_end() {
    if (_phase == Phase::Ended || isDisposed()) return;
    // Set before anything else, so a second _end reached from the steps below returns at once and
    // the score is reported once.
    _phase = Phase::Ended;
    // The screen may leave while END_LEVEL is heard (the lose screen shows at once).
    const auto self = sharedAs<Level>();
    _introListening.end();
    _timebarListening.end();
    _timeUpListening.end();
    // A tutorial not done by now is offered again next time: its name is not stored.
    _dropTuto();

    // Everything the level shows goes; the bar stops for good.
    _disposeChildren();
    if (GameHUD* hud = _hud()) hud->timebar().setEnabled(false);
    // Reported whatever the score, 0 included.
    const int score = scores().currentScore();
    // Progress is stored before END_LEVEL goes out, so listeners find it up to date.
    levels().finishLevel(_index, score);
    // gameWin depends on position only, not on the score: with 10 levels it is true for index 9.
    const LevelResult result{.score = score, .gameWin = _index == levels().numLevels() - 1};
    dispatchEventWith(END_LEVEL, true, result);
    // Cleared after the dispatch, so listeners of END_LEVEL can still read the score from
    // ScoreManager.
    scores().setCurrentScore(0);
}

void Level::pause() {
    // A second pause would otherwise save the already disabled touchability, and resume would
    // leave the level untouchable.
    if (_paused) return;
    _paused = true;
    _touchableBeforePause = touchable();
    setTouchable(false);
}

void Level::resume() {
    if (!_paused) return;
    _paused = false;
    setTouchable(_touchableBeforePause);
}

nlohmann::json Level::state() const {
    return nlohmann::json{{"gameplay", _gameplay},
                          {"index", _index},
                          {"tutorial", _tuto ? nlohmann::json(tutoName()) : nlohmann::json(nullptr)}};
}

void Level::dispose() {
    if (isDisposed()) return;
    // The listeners capture `this`, so they are ended before the level is torn down; the base
    // dispose comes last.
    _introListening.end();
    _timebarListening.end();
    _timeUpListening.end();
    _dropTuto();
    _endPanelTop.reset();
    _map.reset();
    engine::Sprite::dispose();
}

}  // namespace app
