/*
 * Runs a one-swipe throw from the drag to the rating. `start` makes the bull hear touches,
 * `_onTouch` measures the finger's last run to the right, and `throwMascot` turns that into speeds
 * and puts `stepFlight` on the game's clock. Steps move the mascot, then the camera, counter and
 * background, until the mascot is below the ground line and `_land` rates the throw. Two chained
 * tweens then lead to `_dispatchEnd`. `_listening`, `_thrown` and `_landed` hold the game to one
 * throw, while two lifetimes cut off the touch listener and the flight.
 */
#include "app/minigames/corrida/MiniGameCorrida.h"

#include "app/display/UiTexture.h"
#include "app/embedded/EmbeddedAnimationSet.h"
#include "app/game/GameContext.h"
#include "app/game/GlobalContent.h"
#include "app/game/ui/HUD.h"
#include "app/minigames/corrida/AutoTilingBackground.h"
#include "app/minigames/corrida/Camera.h"
#include "app/minigames/corrida/CorridaDistance.h"
#include "app/minigames/corrida/TutoCorrida.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/SkeletonClip.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/StageDescription.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/IAnimatable.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/input/TouchEvent.h"
#include "engine/runtime/Runtime.h"
#include "engine/skeleton/AnimationController.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace app {

namespace {

// The corrida mascot's entry in the game's list of packed skeleton files.
constexpr int CORRIDA_FILE = 4;

float stageWidth() {
    return static_cast<float>(framework::StageDescription::current().width);
}
float stageHeight() {
    return static_cast<float>(framework::StageDescription::current().height);
}

// The set already chosen for the game comes first; without one, a scale factor of 1 takes the 1x
// set and any other factor the 05x set.
const EmbeddedAnimations& animations() {
    const EmbeddedAnimationSet* set = GlobalContent::EMBEDDED_ASSETS;
    if (!set)
        set = framework::StageDescription::current().scaleFactor == 1
                  ? &EmbeddedAnimationSet::EmbeddedAssetsMobile1x()
                  : &EmbeddedAnimationSet::EmbeddedAssetsMobile05x();
    return set->assets().animations;
}

// A sound of the screen's list; one whose file did not load is not played.
int play(const std::string& tag) {
    // The id lets a caller ask later whether the sound still plays; -1 means nothing was started,
    // the same value `_mooId` begins with.
    auto& sound = GameContext::sound();
    return sound.hasSoundRegistered(tag) ? sound.playSound(tag) : -1;
}

// Gives 0 to 3, both included, to complete the name of a voice sound. The generator is seeded
// once, at the first call.
int randomVoice() {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 3)(random);
}

// With no runtime the time stays 0; a stroke measured that way has no duration and `strokeSpeed`
// counts it as 1 ms.
std::int64_t now() {
    const engine::Runtime* runtime = engine::Runtime::current();
    return runtime ? runtime->getTimer() : 0;
}

// Runs a step every STEP seconds of the clock it is on, while its owner lives: the flight's pace
// does not depend on the display's frame rate.
class FixedSteps : public engine::IAnimatable {
public:
    FixedSteps(std::function<void()> step, engine::LifetimeToken owner)
        : _step(std::move(step)), _owner(std::move(owner)) {}

    void advanceTime(double seconds) override {
        // Time left over is carried to the next frame: 0.04 s runs two steps of 1/60 s and keeps
        // about 0.0067 s. The owner is tested before each step because a step can land the mascot
        // and end the flight with time still pending.
        _pending += seconds;
        // A little slack, so that sums of frame times that make a step in exact numbers do.
        while (_owner.alive() && _pending >= MiniGameCorrida::STEP - 1e-9) {
            _pending -= MiniGameCorrida::STEP;
            _step();
        }
    }
    bool isFinished() const override { return !_owner.alive(); }

private:
    std::function<void()> _step;
    engine::LifetimeToken _owner;
    double _pending = 0;
};

}  // namespace

// Constructor and destructor are defined here, where `Camera` is a complete type; the header only
// declares it, and the `unique_ptr` needs the full type to delete it.
MiniGameCorrida::MiniGameCorrida() = default;

MiniGameCorrida::~MiniGameCorrida() = default;

void MiniGameCorrida::_init() {
    _useTheme(THEME);
    const float W = stageWidth();
    const float H = stageHeight();

    _background = std::make_shared<AutoTilingBackground>();
    _background->setName("corridaBackground");
    addChild(_background);

    _shadow = std::make_shared<engine::Image>(uiTexture(SHADOW_TEXTURE));
    _shadow->setName("corridaShadow");
    _shadow->setTouchable(false);
    // The pivot in the middle of its width puts the shadow's centre, not its left edge, under the
    // mascot.
    _shadow->setPivotX(static_cast<float>(framework::half(_shadow->width())));
    _shadow->setPosition(MASCOT_X, GROUND_Y);
    addChild(_shadow);

    _mascot = std::make_shared<framework::SkeletonClip>(
        animations().getAnimation(GlobalContent::MODE_GAME, CORRIDA_FILE),
        EmbeddedAnimations::ARMATURES.at(CORRIDA_FILE), framework::StageDescription::current().scaleFactor);
    _mascot->setName("corridaMascot");
    _mascot->setTouchable(false);
    // Half the clip's size now, while it is still empty: the skeleton's own origin.
    _mascot->setPivotX(static_cast<float>(framework::half(_mascot->width())));
    _mascot->setPivotY(static_cast<float>(framework::half(_mascot->height())));
    _mascot->setPosition(MASCOT_X, GROUND_Y);
    addChild(_mascot);

    // Hung by the middle of its top edge.
    _bull = std::make_shared<engine::Image>(uiTexture(BULL_TEXTURE));
    _bull->setName(BULL);
    _bull->setPivotX(static_cast<float>(framework::half(_bull->width())));
    _bull->setPosition(BULL_X, BULL_Y);
    addChild(_bull);

    _hint = std::make_shared<TutoCorrida>();
    _hint->setPosition(BULL_X + HINT_DX, BULL_Y + HINT_DY);
    addChild(_hint);

    _distance = std::make_shared<CorridaDistance>();
    _distance->setName("corridaDistance");
    // The shift drops any half pixel: a width of 1365 gives 682. The counter is already in place
    // but stays transparent until the throw fades it in.
    _distance->setPosition(static_cast<float>(static_cast<int>(W) >> 1), DISTANCE_Y);
    _distance->setAlpha(0);
    addChild(_distance);

    // Made after the mascot, which it follows through a weak pointer and so does not keep alive.
    _camera = std::make_unique<Camera>(W, H, _mascot);
}

void MiniGameCorrida::start() {
    AMinigame::start();
    _setPhase(PHASE_PLAYING);
    // A repeated start must not add a second listener, and a game already thrown must not take the
    // bull's touches again.
    if (_listening || _thrown || _landed) return;
    _listening = true;
    _bull->addEventListener(
        engine::TouchEvent::TOUCH, [this](engine::Event& e) { _onTouch(e); }, _touchListening.token());
}

void MiniGameCorrida::_onTouch(engine::Event& e) {
    const auto* touch = dynamic_cast<engine::TouchEvent*>(&e);
    if (!touch || !_listening) return;
    if (auto began = touch->getTouch(_bull.get(), engine::TouchPhase::Began)) {
        if (_hint) _hint->forcedFadeOut();
        _beginDate = now();
        _beginX = _bull->x();
        // Held where the finger took it: the picture does not jump.
        const engine::Point local = began->getLocation(_bull.get());
        const engine::Point here = began->getLocation(this);
        // With the pivot at the touched point, later moves can set x straight to the finger's. For
        // an unscaled bull at x 100 with pivot 100, a touch at 150 makes both 150, and the left
        // edge stays at 0.
        _bull->setPivotX(local.x);
        _bull->setX(here.x);
        _lastX = here.x;
        // Taking hold of the bull again while it still moos does not start a second moo over the
        // first.
        if (!GameContext::sound().soundIsPlaying(_mooId)) _mooId = play(MOO_SOUND);
        return;
    }
    const auto moved = touch->getTouch(_bull.get(), engine::TouchPhase::Moved);
    if (!moved) return;
    // Only x follows the finger; the bull keeps its height however the finger wanders.
    const double x = moved->getLocation(this).x;
    _bull->setX(static_cast<float>(x));
    // Only the last rightward run counts: a finger that stops or goes back starts the measure again.
    if (!_lastX || x <= *_lastX) {
        // For positions 300, 400, 350, 500 the measure restarts at 350, so the speed comes from
        // the 150 units between 350 and 500 and the time they took.
        _beginDate = now();
        _beginX = x;
    }
    _lastX = x;
    // This is the bull's right edge. With a width of 300 and a pivot of 120, x = 620 puts it at
    // 800, which is not yet past a mascot at 800; the drag goes on until x is greater.
    if (_bull->x() + _bull->width() - _bull->pivotX() <= _mascot->x()) return;

    // Ended before the throw, so that further moves of the same finger neither drag the bull
    // against its exit tween nor measure another stroke.
    _touchListening.end();
    _listening = false;
    const std::int64_t endDate = now();
    _mascot->playAnimation(THROW_ANIMATION);
    clock().tween(*_bull, BULL_EXIT_DURATION, {.x = BULL_EXIT_X});
    throwMascot(strokeSpeed(_beginX, x, _beginDate, endDate));
}

double MiniGameCorrida::strokeSpeed(double beginX, double endX, std::int64_t beginMs, std::int64_t endMs) {
    // Equal or backward dates count as 1 ms, which keeps the division away from zero. A run of 300
    // units in 150 ms gives 2 units per millisecond; a result that is not finite becomes 0.
    const double ms = static_cast<double>(std::max<std::int64_t>(1, endMs - beginMs));
    const double speed = (endX - beginX) / ms;
    return std::isfinite(speed) ? speed : 0.0;
}

void MiniGameCorrida::throwMascot(double strokeSpeed) {
    // This can be called without any touch, so it checks for an earlier throw and ends the
    // listening itself.
    if (_thrown || _landed) return;
    _touchListening.end();
    _listening = false;
    _thrown = true;
    _setPhase(PHASE_FLYING);
    play("snd_blimbo_unhappy_" + std::to_string(randomVoice()));
    play(PUNCH_SOUND);
    // A stroke that went left throws nowhere: the mascot drops where it stands.
    _speedX = std::max(0.0, strokeSpeed) * BULL_WEIGHT;
    // Y grows downwards, so the minus sends the mascot up, and equal sizes make the angle 45
    // degrees. A stroke of 2 units per millisecond gives 180 and -180 units per step.
    _speedY = -_speedX;
    _throwSpeed = _speedX;
    clock().tween(*_distance, DISTANCE_FADE_DURATION, {.alpha = 1.0f});
    // The steps live as long as `_flight`, which `_land` ends; they are not tied to the whole life
    // of the game.
    clock().add(std::make_shared<FixedSteps>([this] { stepFlight(); }, _flight.token()));
}

void MiniGameCorrida::stepFlight() {
    if (!_thrown) return;
    // Tested before moving, so the step that crosses the line is shown and the next one lands. The
    // mascot starts exactly on the line, which does not count as landed: a throw of speed 0 sinks
    // to 600.98 in its first step and lands in the second.
    if (_mascot->y() > GROUND_Y) {
        _land();
        return;
    }
    ++_steps;
    // Friction comes before gravity: 180 and -180 become 176.4 and -175.42 in the first step. The
    // order and factors fix the reach, as a throw of 180 can add at most 180 × 0.98 / 0.02 = 8820
    // units, and falling speed tends to 49.
    _speedX *= 1 - FRICTION;
    _speedY *= 1 - FRICTION;
    _speedY += GRAVITY;
    // In radians: a constant 0.05 plus one degree for each unit of horizontal speed, so the spin
    // slows down with the flight.
    _mascot->setRotation(static_cast<float>(_mascot->rotation() + 0.05 + _speedX * std::numbers::pi / 180));
    _mascot->setX(static_cast<float>(_mascot->x() + _speedX));
    _mascot->setY(static_cast<float>(_mascot->y() + _speedY));
    // Only x is copied; the shadow stays on the ground while the mascot rises.
    _shadow->setX(_mascot->x());

    // Must follow the mascot's move, since the camera aims at its position. The offset is applied
    // to this whole object, which carries all its children along.
    _camera->update();
    setX(static_cast<float>(_camera->offsetX()));
    // The view never goes below the ground.
    setY(static_cast<float>(std::max(0, _camera->offsetY())));

    // The count includes the starting place: a mascot at 800 already reads 80 m. Being a child of
    // the moved view, the counter has to take the shift back: with x at -1000 and a stage 1280
    // wide it goes to 1640, which shows at 640.
    _distance->setDistance(static_cast<int>(_mascot->x()));
    // The counter keeps to the top of the view.
    _distance->setPosition(-x() + static_cast<float>(static_cast<int>(stageWidth()) >> 1), -y() + DISTANCE_Y);
    // Comes last, because it needs the view's final position for this step.
    _background->update(x(), y());
}

// Each limit belongs to the better word: 7499 is "NOT_BAD" and 7500 is "GOOD", while 20000 is
// "GREAT". The landing x is compared as it is, with the 800 of the start included.
const char* MiniGameCorrida::ratingFor(double x) {
    if (x < NOT_BAD_BELOW) return "NOT_BAD";
    if (x < GOOD_BELOW) return "GOOD";
    if (x < SUPER_BELOW) return "SUPER";
    return "GREAT";
}

void MiniGameCorrida::_land() {
    play(LAND_SOUND);
    // One unit above the line, so the position no longer meets the landing test.
    _mascot->setY(GROUND_Y - 1);
    _mascot->setRotation(0);
    _mascot->playAnimation(LAND_ANIMATION);
    _shadow->setVisible(false);
    if (auto* hud = dynamic_cast<HUD*>(GameContext::hud().get())) hud->hidePauseBtn();
    // This runs inside a flight step; ending the lifetime makes the loop in `FixedSteps` stop
    // there, even with more time pending.
    _flight.end();
    _thrown = false;
    _landed = true;
    _setPhase(PHASE_LANDED);
    clock().delayCall([] { play(WIN_SOUND); }, 1, lifetime());

    // The key is kept untranslated for `rating()` and the state; only the word on screen goes
    // through the translation.
    _rating = ratingFor(_mascot->x());
    const float H = stageHeight();
    _result = std::dynamic_pointer_cast<engine::TextField>(
        makeText(500, 200, framework::T::instance().trans(_rating), Fonts::simplyfont_title, 100, 0xFFFFFF,
                 "corridaResult"));
    _result->setAutoScale(true);
    _result->setTouchable(false);
    // Half of the 500 by 200 field, so the word grows from its centre when its scale goes from 0
    // to 1.
    _result->setPivotX(250);
    _result->setPivotY(100);
    _result->setPosition(_mascot->x(), _mascot->y() - static_cast<float>(static_cast<int>(H) >> 1));
    _result->setScale(0);

    // The counter waits a second, then leaves upwards; its completion is what brings in the word.
    framework::GameClock::get().tween(*_distance, 0.5,
                                      {.transition = engine::Transitions::EASE_IN_BACK,
                                       .delay = 1,
                                       .y = _distance->y() - 200,
                                       .alpha = 0.0f,
                                       .onComplete = [this] { _showResult(); }});
}

// The word was built at the landing but joins the display only now, after the counter has faded.
// The end is dispatched when it reaches full size.
void MiniGameCorrida::_showResult() {
    addChild(_result);
    framework::GameClock::get().tween(*_result, RESULT_TWEEN_DURATION,
                                      {.transition = engine::Transitions::EASE_IN_OUT,
                                       .scale = 1.0f,
                                       .onComplete = [this] { _dispatchEnd(); }});
}

// Parts not built yet count as 0, so the state can be read before `_init`. Speed is null until the
// throw and rating until the landing.
void MiniGameCorrida::_addState(nlohmann::json& state) const {
    state["bull"] = {{"x", _bull ? _bull->x() : 0}, {"y", _bull ? _bull->y() : 0}};
    state["mascot"] = {{"x", _mascot ? _mascot->x() : 0}, {"y", _mascot ? _mascot->y() : 0}};
    state["speed"] = _throwSpeed ? nlohmann::json(*_throwSpeed) : nlohmann::json(nullptr);
    state["distance"] = _distance ? _distance->metres() : 0;
    state["rating"] = _rating.empty() ? nlohmann::json(nullptr) : nlohmann::json(_rating);
}

void MiniGameCorrida::pause() {
    AMinigame::pause();
    // `_thrown` holds only in the air, so the clip's animation is stopped here both before the
    // throw and after the landing.
    if (_thrown) return;
    if (engine::AnimationController* animation = _mascot ? _mascot->armature() : nullptr)
        if (animation->isPlaying()) animation->stop();
}

void MiniGameCorrida::resume() {
    AMinigame::resume();
    if (_thrown) return;
    // An animation that has run to its end is left there and not played again.
    if (engine::AnimationController* animation = _mascot ? _mascot->armature() : nullptr)
        if (!animation->isCompleted()) animation->play();
}

}  // namespace app
