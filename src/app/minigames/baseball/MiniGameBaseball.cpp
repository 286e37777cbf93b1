/*
 * Runs the baseball minigame as a chain of delayed calls and tweens. start() leads through
 * _bringIn() to _announce(), whose end event leads to _pitch(), _throw() and the ball's flight.
 * Each update of the flight refreshes _ballState, which _onTouch() reads to choose between a hit
 * and a miss. A hit takes the flight off the clock and its own animation calls _end(); otherwise
 * _onPitchEnd() counts the pitch and announces the next or ends the game.
 */
#include "app/minigames/baseball/MiniGameBaseball.h"

#include "app/display/TutoIndication.h"
#include "app/display/UiTexture.h"
#include "app/embedded/EmbeddedAnimationSet.h"
#include "app/game/GameContext.h"
#include "app/game/GlobalContent.h"
#include "app/game/LevelManager.h"
#include "app/game/ui/HUD.h"
#include "app/minigames/baseball/AlertBlimboPitch.h"
#include "app/tuto/ITutoManager.h"

#include "framework/display/BackgroundImage.h"
#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/SkeletonClip.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/StageDescription.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/input/TouchEvent.h"
#include "engine/skeleton/AnimationController.h"

#include <nlohmann/json.hpp>

#include <numbers>

namespace app {

namespace {

// The baseball mascot's entry in the game's list of packed skeleton files.
constexpr int BASEBALL_FILE = 2;

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

float stageWidth() {
    return static_cast<float>(framework::StageDescription::current().width);
}
float stageHeight() {
    return static_cast<float>(framework::StageDescription::current().height);
}

const EmbeddedAnimations& animations() {
    // A set already chosen in GlobalContent wins. Without one, scale factor 1 takes the 1x set and
    // any other factor the 0.5x set.
    const EmbeddedAnimationSet* set = GlobalContent::EMBEDDED_ASSETS;
    if (!set)
        set = framework::StageDescription::current().scaleFactor == 1
                  ? &EmbeddedAnimationSet::EmbeddedAssetsMobile1x()
                  : &EmbeddedAnimationSet::EmbeddedAssetsMobile05x();
    return set->assets().animations;
}

// A sound of the screen's list; one whose file did not load is not played.
void play(const char* tag) {
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(tag)) sound.playSound(tag);
}

}  // namespace

MiniGameBaseball::MiniGameBaseball() = default;

MiniGameBaseball::~MiniGameBaseball() = default;

void MiniGameBaseball::_init() {
    _useTheme(THEME);
    const float W = stageWidth();
    const float H = stageHeight();

    // The field takes the touches: a tap anywhere swings.
    _background = std::make_shared<framework::BackgroundImage>(uiTexture(BACKGROUND), W, H);
    _background->setName("baseballBackground");
    _background->setTouchable(true);
    addChild(_background);

    _mascot = std::make_shared<framework::SkeletonClip>(
        animations().getAnimation(GlobalContent::MODE_GAME, BASEBALL_FILE),
        EmbeddedAnimations::ARMATURES.at(BASEBALL_FILE), framework::StageDescription::current().scaleFactor);
    _mascot->setName("baseballMascot");
    _mascot->setTouchable(false);
    // Half the clip's size now, while it is still empty: the skeleton's own origin.
    _mascot->setPivotX(static_cast<float>(framework::half(_mascot->width())));
    _mascot->setPivotY(static_cast<float>(framework::half(_mascot->height())));
    _mascot->setPosition(MASCOT_X, MASCOT_Y);
    addChild(_mascot);

    // Hung by the middle of its top edge.
    _bat = std::make_shared<engine::Image>(uiTexture(BAT_TEXTURE));
    _bat->setName("baseballBat");
    _bat->setTouchable(false);
    _bat->setPivotX(static_cast<float>(framework::half(_bat->width())));
    _bat->setPosition(BAT_X_RATIO * W, BAT_Y);
    // The bat starts at three quarters of the stage's width, already turned to its swing angle;
    // _bringIn() moves it out to the right and turns it to 0.
    _bat->setRotation(radians(SWING_DEGREES));
    addChild(_bat);

    _target = std::make_shared<engine::Image>(uiTexture(TARGET_TEXTURE));
    _target->setName("baseballTarget");
    _target->setTouchable(false);
    _target->setPivotX(static_cast<float>(framework::half(_target->width())));
    _target->setPivotY(static_cast<float>(framework::half(_target->height())));
    _target->setPosition(TARGET_X_RATIO * W, TARGET_Y_RATIO * H);
    // Invisible until _bringIn() fades it in.
    _target->setAlpha(0);
    addChild(_target);

    // The anchor is set at scale 0.5, to half the size then displayed: a quarter of the picture
    // from its top-left corner, where it stays while the ball grows.
    _ball = std::make_shared<engine::Image>(uiTexture(BALL_TEXTURE));
    _ball->setName("baseballBall");
    _ball->setTouchable(false);
    // The scale must come before the pivots, which are taken from the displayed size: a picture
    // 100 wide shows 50 wide here, so its pivot is 25.
    _ball->setScale(BALL_START_SCALE);
    _ball->setPivotX(static_cast<float>(framework::half(_ball->width())));
    _ball->setPivotY(static_cast<float>(framework::half(_ball->height())));
    _ball->setPosition(ballStartX(), ballStartY());
    _ball->setAlpha(0);
    addChild(_ball);
}

float MiniGameBaseball::ballStartX() const {
    return MASCOT_X + BALL_OFFSET_X;
}

float MiniGameBaseball::ballStartY() const {
    return MASCOT_Y + BALL_OFFSET_Y;
}

void MiniGameBaseball::start() {
    AMinigame::start();
    // Dividing by 1000.0 gives 0.5 s; an integer division of 500 by 1000 would give no delay.
    clock().delayCall([this] { _bringIn(); }, START_DELAY / 1000.0, lifetime());
    if (ITutoManager::current().isAvailable(TUTO_NAME)) _showTuto();
}

// Two tweens start together. The target's fade ends after 0.5 s and calls _announce(), just as the
// bat's delay ends and its one-second move begins, so the first announcement does not wait for the
// bat.
void MiniGameBaseball::_bringIn() {
    // The bat goes to rest just outside the right edge; the first pitch is announced once the
    // target shows.
    clock().tween(*_bat, BAT_ENTRY_DURATION,
                  {.transition = engine::Transitions::EASE_OUT_BACK,
                   .delay = BAT_ENTRY_DELAY,
                   .x = stageWidth() + static_cast<float>(framework::half(_bat->width())),
                   .rotation = 0.0f});
    clock().tween(*_target, TARGET_FADE_DURATION, {.alpha = 1.0f, .onComplete = [this] { _announce(); }});
}

void MiniGameBaseball::_showTuto() {
    // Stays true after the bubble is released, so that _end() can still tell that the tutorial was
    // shown.
    _tutoShown = true;
    _tuto = std::make_shared<TutoIndication>(framework::T::instance().trans(TUTO_KEY));
    _tuto->setName("tutoIndication");
    _tuto->setTouchable(false);
    // Centred on x; y is a quarter of the stage's height less the bubble's height. On a stage 800
    // high, a bubble 120 high is placed at y 80.
    _tuto->setPosition(static_cast<float>(framework::half(stageWidth())),
                       static_cast<float>((static_cast<int>(stageHeight()) >> 2) - _tuto->height()));
    addChild(_tuto);
    _tuto->fadeIn();
    auto& gameClock = framework::GameClock::get();
    gameClock.delayCall(
        [this] {
            // _end() may have released the bubble before the four seconds are over. After this
            // fade the bubble is still held in _tuto, at alpha 0, until _end().
            if (_tuto) framework::GameClock::get().tween(*_tuto, TUTO_FADE_DURATION, {.alpha = 0.0f});
        },
        TUTO_DURATION, lifetime());
}

// Reached from the target's fade for the first pitch and from _onPitchEnd() for the later ones.
// _pitchCount is the number of pitches over, so it is 0 for the first alert and 1 for the second.
void MiniGameBaseball::_announce() {
    _setPhase(PHASE_PLAYING);
    _alert = std::make_shared<AlertBlimboPitch>(_pitchCount);
    _alert->addEventListener(
        AlertBlimboPitch::BLIMBO_PITCH, [this](engine::Event&) { _onAnnounced(); }, lifetime());
    addChild(_alert);
}

void MiniGameBaseball::_onAnnounced() {
    if (_alert) {
        removeChild(_alert.get(), true);
        _alert.reset();
    }
    // The announcement runs on the game clock: paused without it (on the way out), the pitch waits.
    if (paused()) {
        _pitchWaiting = true;
        return;
    }
    _pitch();
}

void MiniGameBaseball::_pitch() {
    // Cleared before anything else, so that a later resume() does not start the same pitch a
    // second time.
    _pitchWaiting = false;
    if (_mascot) _mascot->playAnimation(THROW_ANIMATION);
    play(ORGAN_SOUND);
    // The mascot's animation and the organ start at once, and the ball leaves 1.85 s later. A
    // change to the throw animation's timing has to be matched in this delay.
    clock().delayCall([this] { _throw(); }, DELAY_BEFORE_PITCH / 1000.0, lifetime());
}

void MiniGameBaseball::_throw() {
    _ball->setAlpha(1);
    // The tween is kept in _flight so that a hit can cancel it. On a stage 1000 wide the ball goes
    // from x 410 to 1200 and passes the target's centre, at 750, after about 0.43 s.
    _flight = clock().tween(*_ball, FLIGHT_DURATION,
                            {.x = FLIGHT_END_X_RATIO * stageWidth(),
                             .y = static_cast<float>(framework::half(stageHeight())),
                             .scale = 1.0f,
                             .onUpdate = [this] { _updateBallState(); },
                             .onComplete = [this] { _onPitchEnd(); }});
    _listen();
}

// Compares horizontal positions alone. With a target 200 wide at x 750 and a ball 100 wide, ON
// lies between 600 and 900, and MIDDLE between 690 and 810. The ball's width widens the outer band
// but not the middle one.
const char* MiniGameBaseball::zoneOf(float ballX, float ballWidth, float targetX, float targetWidth) {
    const int halfTarget = framework::half(targetWidth);
    const int halfBall = framework::half(ballWidth);
    const bool on = targetX - halfTarget - halfBall < ballX && ballX < targetX + halfTarget + halfBall;
    if (!on) return OUT;
    const bool middle =
        targetX - MIDDLE_RATIO * targetWidth < ballX && ballX < targetX + MIDDLE_RATIO * targetWidth;
    return middle ? MIDDLE : ON;
}

void MiniGameBaseball::_updateBallState() {
    // The ball grows during the flight, so its displayed width has to be read anew at each update:
    // the outer band widens as the ball comes nearer.
    _ballState = zoneOf(_ball->x(), _ball->width(), _target->x(), _target->width());
}

// Called at each throw. A listener left on also catches a tap made before the next throw; that tap
// uses it up, and the throw then adds a new one.
void MiniGameBaseball::_listen() {
    // One listener at a time: one left on from a pitch nobody swung at still serves.
    if (_listening) return;
    _listening = true;
    addEventListener(
        engine::TouchEvent::TOUCH, [this](engine::Event& e) { _onTouch(e); }, _touchListening.token());
}

void MiniGameBaseball::_onTouch(engine::Event& e) {
    const auto* touch = dynamic_cast<engine::TouchEvent*>(&e);
    // Other touch phases leave the listener on, so moving or lifting a finger does not use up the
    // swing.
    if (!touch || !touch->getTouch(this, engine::TouchPhase::Began)) return;
    // One swing per throw.
    _touchListening.end();
    _listening = false;
    // The state is the one from the flight's last update, not one computed at the moment of the
    // touch.
    if (_ballState == MIDDLE)
        _hitCentre();
    else if (_ballState == ON)
        _hitEdge();
    else
        _miss();
}

// The ball takes 0.2 s to come back, which is also the mascot's delay, so the spin begins as the
// ball arrives. The mascot makes three full turns in 0.5 s and then calls _end(), about 0.7 s
// after the tap, while the ball is still in its one-second drop.
void MiniGameBaseball::_hitCentre() {
    _hit = CENTRE_HIT;
    _setPhase(PHASE_HIT);
    _pulseTarget();
    play(BAT_SOUND);
    play(CROWD_SOUND);
    play(PUNCH_SOUND);
    // Must come before the ball's new tween, or the flight would go on moving the ball as well and
    // _onPitchEnd() would follow the hit.
    _stopFlight();
    auto& c = clock();
    // Read before the spin moves the mascot, so that the ball's return and its later drop both
    // start from where the mascot stood.
    const float mascotX = _mascot->x();
    const float mascotY = _mascot->y();
    c.tween(*_ball, RETURN_DURATION,
            {.x = mascotX, .y = mascotY, .onComplete = [this, mascotY] {
                 clock().tween(*_ball, DROP_DURATION,
                               {.transition = engine::Transitions::EASE_OUT_BOUNCE, .y = mascotY + DROP});
             }});
    c.tween(*_mascot, SPIN_DURATION,
            {.delay = SPIN_DELAY,
             .x = SPIN_END_X,
             .rotation = _mascot->rotation() + radians(SPIN_DEGREES),
             .onComplete = [this] { _end(); }});
    // Drops whatever tween the bat still has, so that two of them do not set its x and rotation at
    // once.
    c.removeTweens(_bat.get());
    c.tween(*_bat, SWING_DURATION,
            {.transition = engine::Transitions::EASE_OUT_BACK,
             .x = _target->x() - CENTRE_SWING_OFFSET,
             .rotation = radians(SWING_DEGREES)});
}

// The ball leaves after 0.05 s and flies for 0.5 s, then calls _end(). The mascot is left alone,
// and no punch is played.
void MiniGameBaseball::_hitEdge() {
    _hit = EDGE_HIT;
    _setPhase(PHASE_HIT);
    _pulseTarget();
    play(BAT_SOUND);
    play(CROWD_SOUND);
    _stopFlight();
    auto& c = clock();
    c.tween(
        *_ball, EDGE_DURATION,
        {.delay = EDGE_DELAY, .x = -_ball->width(), .y = -_ball->height(), .onComplete = [this] { _end(); }});
    c.removeTweens(_bat.get());
    // Aimed at the ball rather than at the target's centre. The ball's x is read here, at the
    // point where the flight stopped.
    c.tween(*_bat, SWING_DURATION, {.x = _ball->x() - EDGE_SWING_OFFSET, .rotation = radians(SWING_DEGREES)});
}

// The flight is left running on purpose: its completion calls _onPitchEnd(), which counts the
// pitch and leads to the next one. Stopping it here would break the chain.
void MiniGameBaseball::_miss() {
    // An empty swing, and back to rest (still turned); the pitch goes on.
    auto& c = clock();
    c.removeTweens(_bat.get());
    c.tween(*_bat, SWING_DURATION,
            {.x = _target->x() - MISS_SWING_OFFSET, .rotation = radians(SWING_DEGREES), .onComplete = [this] {
                 clock().tween(*_bat, SWING_DURATION,
                               {.x = stageWidth() + static_cast<float>(framework::half(_bat->width()))});
             }});
}

// Two runs of 0.09 s, the second reversed: scale 1 to 1.03 and back to 1, in 0.18 s.
void MiniGameBaseball::_pulseTarget() {
    clock().tween(*_target, TARGET_TWEEN_DURATION / 1000.0,
                  {.transition = engine::Transitions::EASE_IN,
                   .repeatCount = 2,
                   .reverse = true,
                   .scale = TARGET_PULSE_SCALE});
}

void MiniGameBaseball::_stopFlight() {
    if (!_flight) return;
    // With the tween off the clock its completion does not run, so a pitch that was hit is not
    // counted in _pitchCount.
    clock().remove(_flight.get());
    _flight.reset();
}

void MiniGameBaseball::_onPitchEnd() {
    _flight.reset();
    ++_pitchCount;
    // The count goes up first: after the third pitch without a hit it is 3 and the game ends with
    // _hit still empty.
    if (_pitchCount >= PITCHES) {
        _end();
        return;
    }
    // Undoes what the flight changed, so that the next throw starts from the same place and size;
    // the ball stays hidden until then.
    _ball->setPosition(ballStartX(), ballStartY());
    _ball->setScale(BALL_START_SCALE);
    _ball->setAlpha(0);
    _announce();
}

// Reached from the mascot's spin, from the ball's exit after an edge hit, or from the last pitch
// without a hit.
void MiniGameBaseball::_end() {
    // No swing after the end.
    _touchListening.end();
    _listening = false;
    // The cast gives null when there is no HUD or when it is of another class, and the button is
    // then left alone.
    if (auto* hud = dynamic_cast<HUD*>(GameContext::hud().get())) hud->hidePauseBtn();
    // Members are still read after this call, so the game must outlive the dispatch of its end.
    _dispatchEnd();
    if (_tuto) {
        _tuto->fadeOut(true);
        // With _tuto null, the delayed fade set up in _showTuto() does nothing if it comes later.
        _tuto.reset();
    }
    if (_tutoShown && LevelManager::hasInstance()) LevelManager::instance().finishTutorial(TUTO_NAME);
}

// Mirrors the choice made in _onTouch() without using up the listener; a change to one belongs in
// the other.
std::optional<std::string> MiniGameBaseball::ballOnTarget() const {
    if (!_listening) return std::nullopt;
    if (_ballState == MIDDLE) return std::string(CENTRE_HIT);
    if (_ballState == ON) return std::string(EDGE_HIT);
    return std::nullopt;
}

void MiniGameBaseball::_addState(nlohmann::json& state) const {
    // Counted from 1 and held at 3: once the third pitch is over, _pitchCount + 1 would give 4.
    state["pitch"] = std::min(_pitchCount + 1, PITCHES);
    const auto onTarget = ballOnTarget();
    state["ballOnTarget"] = onTarget ? nlohmann::json(*onTarget) : nlohmann::json(nullptr);
    state["hit"] = _hit.empty() ? nlohmann::json(nullptr) : nlohmann::json(_hit);
}

void MiniGameBaseball::pause() {
    AMinigame::pause();
    if (engine::AnimationController* animation = _mascot ? _mascot->armature() : nullptr)
        if (animation->isPlaying()) animation->stop();
}

void MiniGameBaseball::resume() {
    AMinigame::resume();
    if (engine::AnimationController* animation = _mascot ? _mascot->armature() : nullptr)
        if (!animation->isCompleted()) animation->play();
    // An announcement that ended during the pause left its pitch waiting. It starts here if the
    // base's resume() has really left the game running.
    if (_pitchWaiting && !paused()) _pitch();
}

}  // namespace app
