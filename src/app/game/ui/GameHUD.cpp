/*
 * Moves the parts of a level's HUD on and off the stage with chained tweens, shows the alerts and
 * the combo badge, and answers the time bar's two events. The constructor places the mascot, the
 * bar and the counter out of sight; fadeIn and fadeInTimebar bring them in, and fadeOut cancels
 * whatever is still moving before it sends them away. Alerts pass through _showAlert, which drops
 * each one at its finish event. _combo and _comboAmount are set and cleared together, so the
 * reported amount matches the badge held.
 */
#include "app/game/ui/GameHUD.h"

#include "app/Game.h"
#include "app/game/GlobalContent.h"
#include "app/game/ui/AlertGameIntro.h"
#include "app/game/ui/AlertHurryUp.h"
#include "app/game/ui/AlertTimeUp.h"
#include "app/game/ui/AnimatedBlimbo.h"
#include "app/game/ui/Combo.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"
#include "app/utils/StateParts.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

#include <string>

namespace app {

namespace {

// The run's lookups: the stage's size and the HUD slot.
float stageWidth() {
    return static_cast<float>(GlobalContent::STAGE_WIDTH);
}
float stageHeight() {
    return static_cast<float>(GlobalContent::STAGE_HEIGHT);
}
engine::DisplayObject* hudSlot() {
    return Game::hud.get();
}

// Tweens are found by the display object they animate.
const engine::DisplayObject* key(const engine::DisplayObject* object) {
    return object;
}

}  // namespace

// PauseButtonLater holds back the base's pause button; addPauseButton below adds it once the
// mascot, the bar and the counter are children.
GameHUD::GameHUD() : HUD(PauseButtonLater{}) {
    const float w = stageWidth(), h = stageHeight();
    _blimbo = std::make_shared<AnimatedBlimbo>();
    _blimbo->setPosition(BLIMBO_HIDDEN_X, h - BLIMBO_BOTTOM);
    addChild(_blimbo);

    _timebar = std::make_shared<TimeBar>();
    _timebar->setPosition(w - TIMEBAR_RIGHT, TIMEBAR_HIDDEN_Y);
    addChild(_timebar);

    _turnCount = std::make_shared<TurnCount>();
    _turnCount->setTotalTurns(PROVISIONAL_TOTAL_TURNS);
    // At y = h the counter sits just below the bottom edge; fadeIn raises it by its own height.
    _turnCount->setPosition(w - _turnCount->width(), h);
    addChild(_turnCount);

    _timebar->addEventListener(
        TimeBar::TIME_ELAPSED, [this](engine::Event&) { _onTimeElapsed(); }, lifetime());
    _timebar->addEventListener(
        TimeBar::TIME_ALMOST_ELAPSED, [this](engine::Event&) { _onTimeAlmostElapsed(); }, lifetime());

    addPauseButton();
    StateParts::add(
        STATE_KEY, [this] { return state(); }, lifetime());
}

GameHUD::~GameHUD() = default;

// The cast also gives null when the slot is empty or holds another kind of HUD.
GameHUD* GameHUD::current() {
    return dynamic_cast<GameHUD*>(hudSlot());
}

// Each step starts from the end of the one before: the counter moves from 1 s to 1.5 s, the mascot
// from 1.5 s to 2 s, and then _onFadeInDone runs.
void GameHUD::fadeIn() {
    const float restingY = stageHeight() - _turnCount->height();
    framework::GameClock::get().tween(*_turnCount, FADE_IN_DURATION,
                                      {.transition = engine::Transitions::EASE_OUT_BOUNCE,
                                       .delay = FADE_IN_DELAY,
                                       .y = restingY,
                                       .onComplete = [this] {
                                           framework::GameClock::get().tween(
                                               *_blimbo, FADE_IN_DURATION,
                                               {.transition = engine::Transitions::EASE_OUT_BACK,
                                                .x = BLIMBO_X,
                                                .onComplete = [this] { _onFadeInDone(); }});
                                       }});
}

void GameHUD::_onFadeInDone() {
    // Measured only now because the counter has reached its resting place. With a mascot 200 wide,
    // a bar 100 high and the counter at 900, 600, the free area starts at 220, 50 and measures 680
    // x 550.
    const float x = _blimbo->width() + VISIBLE_MARGIN;
    const float y = static_cast<float>(framework::half(_timebar->height()));
    _visibleRectangle = {x, y, _turnCount->x() - x, _turnCount->y() - y};
    showPauseBtn();
}

void GameHUD::fadeInTimebar() {
    // Lets _onTimeAlmostElapsed know that the bar is not at rest yet. Code that cancels this tween
    // must clear the flag itself, as fadeOut and that handler do.
    _timebarDropping = true;
    framework::GameClock::get().tween(*_timebar, TIMEBAR_DROP_DURATION,
                                      {.transition = engine::Transitions::EASE_OUT_BOUNCE,
                                       .y = 0.0f,
                                       .onComplete = [this] { _timebarDropping = false; }});
}

void GameHUD::fadeOut() {
    auto& clock = framework::GameClock::get();
    // Whatever still moves in stops where it is, so it cannot come back after leaving.
    _timebar->stopShake();
    clock.removeTweens(key(_timebar.get()));
    clock.removeTweens(key(_blimbo.get()));
    clock.removeTweens(key(_turnCount.get()));
    _timebarDropping = false;
    // The mascot leaves when the bar is gone, at 0.2 s, the same moment the counter's delayed
    // tween starts, so all three are away by 0.4 s. The combo badge starts at once on its own 0.5
    // s flight.
    clock.tween(*_timebar, FADE_OUT_DURATION,
                {.y = TIMEBAR_HIDDEN_Y, .onComplete = [this] {
                     framework::GameClock::get().tween(
                         *_blimbo, FADE_OUT_DURATION,
                         {.transition = engine::Transitions::EASE_IN_BACK, .x = BLIMBO_HIDDEN_X});
                 }});
    clock.tween(*_turnCount, FADE_OUT_DURATION, {.delay = FADE_OUT_DURATION, .y = stageHeight()});
    hideCombo();
}

void GameHUD::nextTurn() {
    _turnCount->setValue(_turnCount->value() + 1);
}

void GameHUD::alertStartLevel() {
    _showAlert(std::make_shared<AlertGameIntro>(), AlertGameIntro::INTRO_FINISH);
}

// Adding the alert can start its animation at once, but the finish events come 1.6 s later or
// more, so a listener added afterwards does not miss them. It holds a plain pointer because an
// owning one would make the alert keep itself alive.
void GameHUD::_showAlert(const std::shared_ptr<AAlert>& alert, const char* finishEvent) {
    addChild(alert);
    // The alert goes as its last event passes; that event bubbles on to the HUD's listeners.
    alert->addEventListener(
        finishEvent, [raw = alert.get()](engine::Event&) { raw->removeFromParent(true); }, lifetime());
}

void GameHUD::_onTimeAlmostElapsed() {
    if (_hurryUpHeard) return;
    _hurryUpHeard = true;
    // A warning that comes while the bar still drops in shakes it where it comes to rest.
    if (_timebarDropping) {
        // The tween goes before the bar is moved, or it would pull the bar back into its drop. The
        // flag is cleared by hand because the cancelled tween was to do it.
        framework::GameClock::get().removeTweens(key(_timebar.get()));
        _timebar->setY(0);
        _timebarDropping = false;
    }
    _timebar->shake();
    framework::SoundEngine::instance().playSound(HURRY_UP_SOUND, HURRY_UP_VOLUME);
    _showAlert(std::make_shared<AlertHurryUp>(), AlertHurryUp::HURRY_UP_FINISH);
}

void GameHUD::_onTimeElapsed() {
    // Has its own flag, so the end of time is announced whether or not the warning came first.
    if (_timeUpHeard) return;
    _timeUpHeard = true;
    framework::SoundEngine::instance().playSound(AnimatedBlimbo::randomSound(AnimatedBlimbo::UNHAPPY_SOUND));
    _showAlert(std::make_shared<AlertTimeUp>(), AlertTimeUp::TIME_UP_FINISHED);
}

void GameHUD::showCombo(int amount) {
    if (_combo) {
        // The old badge loses its listeners before it is removed, so it can no longer call back
        // into the HUD while the new one takes its place.
        _combo->removeEventListeners();
        _combo->removeFromParent(true);
        _combo.reset();
        _comboAmount.reset();
    }
    auto combo = std::make_shared<Combo>(std::to_string(amount));
    addChild(combo);
    // The scale is set before the badge is measured, so that the sizes below are the ones shown.
    // Both must come before fadeIn, which takes this scale as its target and then drops it to 0.
    combo->setScale(COMBO_SCALE);
    const float halfHeight = static_cast<float>(framework::half(combo->height()));
    // Untimed, the badge takes the corner; under a time bar it hangs just below the bar.
    const float top =
        _timebar->numChildren() > 0 ? _timebar->getBounds(_timebar.get()).bottom() : COMBO_MARGIN;
    // The pivot is the badge's centre, hence the halves. On a stage 1000 wide, a scaled badge of
    // 100 x 80 without a time bar is centred at 1000 - 50 - 20 = 930 and 40 + 20 = 60. With a bar,
    // its bottom is taken in its own coordinates, which gives its resting place even while it is
    // still hidden above the screen.
    combo->setPosition(stageWidth() - static_cast<float>(framework::half(combo->width())) - COMBO_MARGIN,
                       halfHeight + top);
    combo->addEventListener(
        Combo::FADE_OUT_COMPLETE,
        [this, raw = combo.get()](engine::Event&) {
            // Only the badge held now may clear the HUD's fields.
            if (_combo.get() != raw) return;
            // Forgotten now; it removes and disposes itself once the event has reached everyone.
            auto gone = std::move(_combo);
            _comboAmount.reset();
            // The flight is already over, so this call merely sets the removal flag, which Combo
            // reads right after the event. The local pointer keeps the badge alive during the
            // call.
            gone->fadeOut(true);
        },
        lifetime());
    _combo = combo;
    _comboAmount = amount;
    combo->fadeIn(true);
    combo->tf().setText("x " + std::to_string(amount));
    combo->setVisible(true);
}

void GameHUD::hideCombo() {
    // The badge stays in _combo until its flight ends and the listener from showCombo clears it,
    // so combo() and state() still report it meanwhile.
    if (_combo) _combo->fadeOut(true);
}

void GameHUD::pause() {
    // Only the bar and the mascot are stopped here; the HUD's tweens run on the game clock, which
    // this leaves alone.
    _timebar->pause();
    _blimbo->pause();
}

void GameHUD::resume() {
    _timebar->resume();
    _blimbo->resume();
}

// The combo is null when no badge is held. The test is on the optional, not on its number, so an
// amount of 0 would still be reported as 0.
nlohmann::json GameHUD::state() const {
    return {{"turnCount", {{"value", _turnCount->value()}, {"total", _turnCount->totalTurns()}}},
            {"timebar",
             {{"millisecondsToGo", _timebar->millisecondsToGo()},
              {"timeUp", _timebar->timeUp()},
              {"running", _timebar->running()}}},
            {"combo", _comboAmount ? nlohmann::json(*_comboAmount) : nlohmann::json(nullptr)}};
}

}  // namespace app
