/*
 * Runs a memory game on three drums: the mascot dances the first `_turnLength` entries of a
 * sequence, the player repeats them, and each correct turn makes the next one longer, up to
 * `ROUNDS`. `_mascotTurn` starts a timer that drives `_onDanceStep`; `_afterDance` then shows an
 * announcement whose event opens the touches. `_check` judges each touch and leads to the next
 * turn, `_win` or `_lose`. `_takingTouches` gates the input, while `_danceStep` and `_playerStep`
 * mark the place in the sequence.
 */
#include "app/minigames/savanna/MiniGameSavanna.h"

#include "app/display/TutoIndication.h"
#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/game/ui/HUD.h"
#include "app/minigames/savanna/AlertPlayerTurn.h"
#include "app/minigames/savanna/SavannaBlueTomtom.h"
#include "app/minigames/savanna/SavannaCharacter.h"
#include "app/minigames/savanna/SavannaGreenTomtom.h"
#include "app/minigames/savanna/SavannaRain.h"
#include "app/minigames/savanna/SavannaRedTomtom.h"
#include "app/tuto/ITutoManager.h"

#include "framework/display/BackgroundImage.h"
#include "framework/display/FX.h"
#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/SkeletonClip.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/ExtendedTimer.h"
#include "framework/utils/StageDescription.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Rectangle.h"
#include "engine/input/TouchEvent.h"
#include "engine/skeleton/AnimationController.h"

#include <nlohmann/json.hpp>

#include <random>

namespace app {

namespace {

float stageWidth() {
    return static_cast<float>(framework::StageDescription::current().width);
}
float stageHeight() {
    return static_cast<float>(framework::StageDescription::current().height);
}

void play(const std::string& tag) {
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(tag)) sound.playSound(tag);
}

// One generator, seeded at first use, serves both the sequence and the choice of voice.
std::mt19937& random() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

int randomVoice() {
    return std::uniform_int_distribution<int>(0, 3)(random());
}

void flash(double seconds) {
    framework::FX::instance().flashFX(seconds, engine::Rectangle{0, 0, stageWidth(), stageHeight()});
}

void hidePauseButton() {
    // With no HUD, or one of another type, the cast gives null and nothing happens.
    if (auto* hud = dynamic_cast<HUD*>(GameContext::hud().get())) hud->hidePauseBtn();
}

}  // namespace

MiniGameSavanna::MiniGameSavanna() = default;

MiniGameSavanna::~MiniGameSavanna() {
    // The timer's listener captures this object, so it must be cut off before the object goes.
    _stopTimer();
}

// The numbering matches the order of `_drums`; values other than 0 and 1 give blue.
const char* MiniGameSavanna::drumName(int value) {
    switch (value) {
        case 0:
            return TOMTOM_RED;
        case 1:
            return TOMTOM_GREEN;
        default:
            return TOMTOM_BLUE;
    }
}

float MiniGameSavanna::homeX() const {
    return static_cast<float>(static_cast<int>(stageWidth()) >> 1);
}

void MiniGameSavanna::_init() {
    _useTheme(THEME);
    const float W = stageWidth();
    const float H = stageHeight();
    _background = std::make_shared<framework::BackgroundImage>(uiTexture("background_savanna"), W, H);
    _background->setName("savannaBackground");
    _background->setTouchable(false);
    addChild(_background);

    // The order is binding: sequence values index this array, with 0 red, 1 green and 2 blue. The
    // drums share the minigame's clock, so their effects keep its time.
    _drums = {std::make_shared<SavannaRedTomtom>(clockPtr()),
              std::make_shared<SavannaGreenTomtom>(clockPtr()),
              std::make_shared<SavannaBlueTomtom>(clockPtr())};
    // On a stage 1280 wide the drums stand at about 192, 640 and 1088.
    const float xs[3] = {0.15f * W, static_cast<float>(static_cast<int>(W) >> 1), 0.85f * W};
    const float ys[3] = {DRUM_Y, GREEN_DRUM_Y, DRUM_Y};
    for (int i = 0; i < 3; ++i) {
        _drums[i]->setName(std::string("tomtom_") + drumName(i));
        _drums[i]->setPosition(xs[i], ys[i]);
        _drums[i]->addEventListener(
            engine::TouchEvent::TOUCH, [this, i](engine::Event& e) { _onDrumTouch(e, i); }, lifetime());
        addChild(_drums[i]);
    }

    _character = std::make_shared<SavannaCharacter>();
    _character->setName("savannaCharacter");
    _character->setPosition(homeX(), HOME_Y);
    // This is how a lost game ends: `_lose` only starts the strike and leaves the end to this
    // event.
    _character->addEventListener(
        SavannaCharacter::STRIKING_FINISHED, [this](engine::Event&) { _dispatchEnd(); }, lifetime());
    addChild(_character);
}

void MiniGameSavanna::setSequence(const std::array<int, ROUNDS>& sequence) {
    // A sequence given after the start is ignored, since the dance may already be using the old
    // one.
    if (_started) return;
    // Values become indexes into the three drums, so they are forced into range: 5 turns into 2
    // and -1 into 0.
    for (int& v : _sequence = sequence) v = std::clamp(v, 0, 2);
    _sequenceSet = true;
}

void MiniGameSavanna::start() {
    AMinigame::start();
    // The base's start runs on each call, but the sequence is drawn and the first turn begun only
    // once.
    if (_started) return;
    _started = true;
    _takingTouches = false;
    // Each entry is drawn on its own, so the same drum may come several times in a row.
    if (!_sequenceSet) {
        std::uniform_int_distribution<int> drum(0, 2);
        for (int& v : _sequence) v = drum(random());
    }
    std::string line = "Dance sequence : ";
    for (std::size_t i = 0; i < _sequence.size(); ++i) line += (i ? "," : "") + std::to_string(_sequence[i]);
    engine::Log::info(line);
    _mascotTurn();
    if (ITutoManager::current().isAvailable(TUTO_NAME)) _showTuto();
}

void MiniGameSavanna::_showTuto() {
    _tuto = std::make_shared<TutoIndication>(framework::T::instance().trans(TUTO_KEY));
    _tuto->setName("tutoIndication");
    _tuto->setTouchable(false);
    _tuto->setPosition(homeX(), static_cast<float>((static_cast<int>(stageHeight()) >> 2) - _tuto->height()));
    addChild(_tuto);
    _tuto->fadeIn();
    framework::GameClock::get().delayCall(
        [this] {
            if (_tuto) framework::GameClock::get().tween(*_tuto, TUTO_FADE_DURATION, {.alpha = 0.0f});
        },
        TUTO_DURATION, lifetime());
}

void MiniGameSavanna::_mascotTurn() {
    _setPhase(PHASE_SHOWING);
    // The earlier turn's timer and listener go first, so no old tick can advance the new dance.
    _stopTimer();
    _timer = std::make_shared<framework::ExtendedTimer>(DANCE_STEP_TIME, _turnLength);
    _timer->addEventListener(
        engine::Event::TIMER, [this](engine::Event&) { _onDanceStep(); }, _timerListening.token());
    // If the turn begins during a pause, the timer is left waiting and `resume` starts it.
    if (!paused()) _timer->start();
}

void MiniGameSavanna::_onDanceStep() {
    // Ticks beyond this turn's length, or after the game is decided, are dropped; the first test
    // also keeps the sequence index in range.
    if (_danceStep >= _turnLength || !_result.empty()) return;
    // Made transparent before it is moved, so the mascot fades in at the next drum.
    _character->setAlpha(0);
    clock().tween(*_character, 0.2, {.alpha = 1.0f});
    ASavannaTomtom* drum = _drums[_sequence[_danceStep]].get();
    play(drum->sound());
    _character->setPosition(drum->x(), drum->y() + 10);
    _character->clip()->playAnimation("dance");
    drum->lightUp();
    ++_danceStep;
    // The last drum gets a second to be seen and heard before the mascot goes home.
    if (_danceStep == _turnLength) clock().delayCall([this] { _afterDance(); }, 1, lifetime());
}

void MiniGameSavanna::_afterDance() {
    _character->clip()->playAnimation("idle");
    _character->setPosition(homeX(), HOME_Y);
    _character->setAlpha(0);
    clock().tween(*_character, 0.2, {.alpha = 1.0f});
    _alert = std::make_shared<AlertPlayerTurn>();
    _alert->addEventListener(
        AlertPlayerTurn::PLAYER_TURN, [this](engine::Event&) { _onPlayerTurn(); }, lifetime());
    // Touches stay closed while the announcement shows; its event opens them in `_onPlayerTurn`.
    addChild(_alert);
}

void MiniGameSavanna::_onPlayerTurn() {
    if (_alert) {
        // A new announcement is made for each turn, so the finished one is removed here.
        removeChild(_alert.get(), true);
        _alert.reset();
    }
    _setPhase(PHASE_REPEATING);
    _takingTouches = true;
}

void MiniGameSavanna::_onDrumTouch(engine::Event& e, int index) {
    const auto* touch = dynamic_cast<engine::TouchEvent*>(&e);
    if (!touch || !_takingTouches) return;
    if (!touch->getTouch(_drums[index].get(), engine::TouchPhase::Began)) return;
    // The drum answers before it is judged, so a wrong one lights up too.
    _drums[index]->lightUp();
    _check(index);
}

void MiniGameSavanna::_check(int index) {
    // Closed first and reopened only when more drums are due in this turn; a mistake, a finished
    // turn and a win all leave it closed.
    _takingTouches = false;
    if (_drums[index]->colorName() != _drums[_sequence[_playerStep]]->colorName()) {
        _lose();
        return;
    }
    ++_progress;
    // `_danceStep` still holds the number of drums danced. In a turn of three, player steps 0 and
    // 1 go on to the next drum, and step 2 completes the turn.
    if (_playerStep < _danceStep - 1) {
        ++_playerStep;
        _takingTouches = true;
    } else if (_turnLength < ROUNDS) {
        // The places return to the first entry before the next dance, which replays the sequence
        // from its start with one more drum.
        _playerStep = 0;
        _danceStep = 0;
        _progress = 0;
        ++_turnLength;
        _setPhase(PHASE_SHOWING);
        clock().delayCall([this] { _mascotTurn(); }, DURATION_BETWEEN_TURNS / 1000.0, lifetime());
    } else {
        _win();
    }
}

void MiniGameSavanna::_win() {
    // Set before anything else; a result that is not empty also stops further dance steps.
    _result = WON;
    hidePauseButton();
    _setDefeat(false);
    play("snd_blimbo_happy_" + std::to_string(randomVoice()));
    play("small_thunder");
    _character->clip()->playAnimation("dance");
    auto& c = clock();
    // One flash at 0.3 s, a second with the rain at 0.5 s, then the end at 1 s, all on the
    // minigame's clock.
    c.delayCall([] { flash(0.1); }, 0.3, lifetime());
    c.delayCall(
        [this] {
            flash(0.1);
            _rain = std::make_shared<SavannaRain>();
            addChild(_rain);
        },
        0.5, lifetime());
    c.delayCall([this] { _dispatchEnd(); }, 1, lifetime());
}

void MiniGameSavanna::_lose() {
    _result = LOST;
    hidePauseButton();
    _setDefeat(true);
    play("snd_blimbo_unhappy_" + std::to_string(randomVoice()));
    play("big_thunder");
    flash(0.3);
    _character->strike();
}

void MiniGameSavanna::_stopTimer() {
    // The listener ends before the timer stops, so stopping cannot reach `_onDanceStep`. Having no
    // timer is allowed, as in a game released before its first turn.
    _timerListening.end();
    if (_timer) _timer->stop();
    _timer.reset();
}

void MiniGameSavanna::pause() {
    AMinigame::pause();
    // The dance timer is paused separately from the base, or the mascot would go on dancing.
    if (_timer) _timer->pause();
    if (engine::AnimationController* animation = _character ? _character->clip()->armature() : nullptr)
        if (animation->isPlaying()) animation->stop();
}

void MiniGameSavanna::resume() {
    AMinigame::resume();
    if (_timer) _timer->start();
    // Only an unfinished animation is continued; one that has completed stays as it is.
    if (engine::AnimationController* animation = _character ? _character->clip()->armature() : nullptr)
        if (!animation->isCompleted()) animation->play();
}

void MiniGameSavanna::_onRelease() {
    _stopTimer();
}

void MiniGameSavanna::_addState(nlohmann::json& state) const {
    nlohmann::json sequence = nlohmann::json::array();
    for (int v : _sequence) sequence.push_back(drumName(v));
    // Before the start the list is given as empty, even if a sequence was already set; afterwards
    // it holds drum names, not indexes.
    state["sequence"] = _started ? sequence : nlohmann::json::array();
    state["shown"] = _turnLength;
    state["progress"] = _progress;
    state["result"] = _result.empty() ? nlohmann::json(nullptr) : nlohmann::json(_result);
}

}  // namespace app
