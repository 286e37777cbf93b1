/*
 * Guides the player through a first drag with one finger image that is reused for two animations.
 * init() shows the text and waits for the first turn, whose hints then get drag listeners while
 * the finger taps above the first one. A drag sends the finger towards the matching snap point; a
 * drop on nothing brings the tapping back, and a placement finishes the tutorial. Three separate
 * Lifetimes hold the turn, drag and drop listeners, so each group can be ended alone.
 */
#include "app/tuto/DragLevelTuto.h"

#include "app/display/TutoIndication.h"
#include "app/game/display/Hint.h"
#include "app/game/display/SnapPoint.h"
#include "app/game/levels/drag_level/DragLevel.h"
#include "app/tuto/TutoPieces.h"

#include "framework/display/GameClock.h"
#include "framework/utils/StageDescription.h"
#include "framework/events/DragEvent.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"

namespace app {

namespace {
constexpr int FIRST_TURN_HINTS = 3;
}

DragLevelTuto::DragLevelTuto() = default;

DragLevelTuto::~DragLevelTuto() = default;

void DragLevelTuto::init(Level& level) {
    if (_level) return;
    _level = dynamic_cast<DragLevel*>(&level);
    // For another kind of level _level stays null: nothing is shown, and the handlers have nothing
    // to act on.
    if (!_level) return;
    auto& clock = framework::GameClock::get();

    _indication = std::make_shared<TutoIndication>(framework::T::instance().trans("DRAG_LEVEL_TUTO"));
    _indication->setName("tutoIndication");
    _indication->setTouchable(false);
    _indication->setPosition(static_cast<float>(static_cast<int>(framework::StageDescription::current().width / 2)),
                             INDICATION_Y);
    _indication->fadeIn();
    _level->addChild(_indication);
    // Out of the way once read; it stays in the level, faded, until the level's children go.
    clock.tween(*_indication, TutoIndication::FADE_OUT_DURATION,
                {.delay = INDICATION_HIDE_DELAY, .alpha = 0.0f});

    _finger = makeTutoFinger();
    _level->addEventListener(
        DragLevel::TURN_STARTED, [this](engine::Event&) { _onTurnStarted(); }, _turnListening.token());
}

void DragLevelTuto::_onTurnStarted() {
    // Only the first turn counts, so the listener goes before anything else is done.
    _turnListening.end();
    if (!_level || !_finger) return;
    const auto& hints = _level->hints();
    for (int i = 0; i < FIRST_TURN_HINTS && i < static_cast<int>(hints.size()); ++i) {
        std::shared_ptr<Hint> hint = hints[static_cast<std::size_t>(i)];
        _hints.push_back(hint);
        // The hint stores this listener, so capturing a shared pointer to it would make the hint
        // keep itself alive.
        std::weak_ptr<Hint> weak = hint;
        hint->addEventListener(
            framework::DragEvent::DRAG_START,
            [this, weak](engine::Event&) {
                if (auto h = weak.lock()) _onDragStart(h);
            },
            _dragListening.token());
    }
    if (_hints.empty()) return;
    const auto first = _hints.front().lock();
    _tapDepth = first->height();
    // The finger taps from _rest down by the hint's height. For a hint at y 600 with height 80, it
    // starts at 600 - 80 - 20 = 500 and goes down to 580, still FINGER_GAP short of the hint's y.
    _rest = {first->x(), first->y() - first->height() - FINGER_GAP};
    _startTapping();
    // Above what the level adds meanwhile (the tray's hints fading in).
    framework::GameClock::get().delayCall(
        [this] {
            if (_level && _finger && _finger->parent()) _level->addChild(_finger);
        },
        FINGER_RAISE_DELAY, lifetime());
}

void DragLevelTuto::_startTapping() {
    if (!_level || !_finger) return;
    auto& clock = framework::GameClock::get();
    // The trip to the snap point may still be running and would pull the finger away from _rest.
    clock.removeTweens(_finger.get());
    _finger->setPosition(_rest.x, _rest.y);
    _finger->setAlpha(0.5f);
    _level->addChild(_finger);
    clock.tween(*_finger, FINGER_ANIM_DURATION,
                {.repeatCount = 0, .repeatDelay = FINGER_ANIM_REPEAT_DELAY, .y = _rest.y + _tapDepth, .alpha = 1.0f});
    _tapping = true;
}

void DragLevelTuto::_onDragStart(const std::shared_ptr<Hint>& hint) {
    if (!_level || !_finger) return;
    auto snap = _level->getSnapByName(hint->elementName());
    auto& clock = framework::GameClock::get();
    clock.removeTweens(_finger.get());
    _tapping = false;
    _finger->setPosition(hint->x(), hint->y());
    _finger->setAlpha(1);
    // Without a snap point of that name the finger simply stays where the hint was picked up.
    if (snap)
        clock.tween(*_finger, FINGER_MOVE_DURATION,
                    {.repeatCount = FINGER_MOVE_REPETITIONS, .repeatDelay = FINGER_MOVE_REPEAT_DELAY,
                     .x = snap->x(), .y = snap->y()});
    _level->addChild(_finger);

    // Each drag adds its own pair of drop listeners. Ending the former pair keeps them from piling
    // up when a hint is dragged again; the drag listeners stay on, since the player may try
    // another hint.
    _hintListening.end();
    std::weak_ptr<Hint> weak = hint;
    hint->addEventListener(
        Hint::PLACED_ON_SNAP,
        [this](engine::Event&) {
            _hintListening.end();
            _dragListening.end();
            finishTuto();
        },
        _hintListening.token());
    hint->addEventListener(
        Hint::DROPPED_ON_VOID,
        [this](engine::Event&) {
            _hintListening.end();
            _startTapping();
        },
        _hintListening.token());
}

void DragLevelTuto::_stopFinger() {
    if (!_finger) return;
    framework::GameClock::get().removeTweens(_finger.get());
    // _finger becomes null before the image leaves its parent. The other methods test it, so the
    // tapping cannot restart, and a second call returns at once.
    const auto finger = std::move(_finger);
    finger->removeFromParent(true);
    _tapping = false;
}

void DragLevelTuto::finishTuto() {
    _stopFinger();
    Tuto::finishTuto();
}

void DragLevelTuto::dispose() {
    // The listeners capture this, so they end before the members they use are cleared.
    _turnListening.end();
    _dragListening.end();
    _hintListening.end();
    _stopFinger();
    _indication.reset();
    _hints.clear();
    _level = nullptr;
    Tuto::dispose();
}

}  // namespace app
