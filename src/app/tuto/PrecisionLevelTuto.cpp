/*
 * Teaches two gestures, zooming and touching the map, and finishes once both have been done, in
 * either order. init() shows a pinch animation with its text and listens to the map and its
 * zoomer. When a zoom completes, the pinch fades away; if the map has already been touched the
 * tutorial ends there, otherwise a tapping finger and a new text ask for the touch. _touches and
 * _zooms record which half is done, and each listener ends itself the first time it fires.
 */
#include "app/tuto/PrecisionLevelTuto.h"

#include "app/display/TutoIndication.h"
#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/display/Map.h"
#include "app/game/display/Zoom.h"
#include "app/game/levels/Level.h"
#include "app/tuto/TutoPieces.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/utils/StageDescription.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/render/Texture.h"

#include <numbers>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr const char* PINCH_PREFIX = "tuto_pinch_";

// The pinch frames in order; the second one repeated so that it shows HELD_FRAME_DURATION.
std::vector<std::shared_ptr<engine::Texture>> pinchFrames() {
    std::vector<std::shared_ptr<engine::Texture>> frames;
    const auto& assets = GameContext::assets();
    // Numbering starts at 0 and stops at the first missing texture, so a gap hides the frames
    // after it. With no asset store the loop does not run, and the fallback below still gives the
    // clip one frame.
    for (int i = 0; assets; ++i) {
        auto texture = assets->getTexture(PINCH_PREFIX + std::to_string(i));
        if (!texture) break;
        frames.push_back(std::move(texture));
    }
    if (frames.empty()) frames.push_back(uiTexture(std::string(PINCH_PREFIX) + "0"));
    if (frames.size() > 1) {
        const int held = static_cast<int>(PrecisionLevelTuto::HELD_FRAME_DURATION * PrecisionLevelTuto::FPS);
        // The second frame is already there once, so held - 1 copies are added after it: if the
        // duration times FPS gives 5, 4 copies go in at index 2 and the frame lasts 5 ticks. With
        // exactly two frames, index 2 is the end, which insert accepts.
        frames.insert(frames.begin() + 2, static_cast<std::size_t>(held > 1 ? held - 1 : 0), frames[1]);
    }
    return frames;
}

// Turns ratios of the stage into a position: 0.5 of a width of 1024 is 512. The pinch and the
// finger both use it with the same ratios, so they appear at the same place.
engine::Point stagePoint(float xRatio, float yRatio) {
    const auto& stage = framework::StageDescription::current();
    return {static_cast<float>(xRatio * stage.width), static_cast<float>(yRatio * stage.height)};
}

}  // namespace

PrecisionLevelTuto::PrecisionLevelTuto() = default;

PrecisionLevelTuto::~PrecisionLevelTuto() = default;

void PrecisionLevelTuto::init(Level& level) {
    // dispose() clears _level, so _finished is what keeps a completed tutorial from starting
    // again.
    if (_level || _finished) return;
    _level = &level;
    auto& clock = framework::GameClock::get();

    // The map and its zoomer may each be null; the text and the pinch are shown all the same.
    if (Map* map = level.map()) {
        map->addEventListener(
            Map::GAME_MAP_TOUCHED, [this](engine::Event&) { _onMapTouched(); }, _touchListening.token());
        if (Zoom* zoomer = map->zoomer()) {
            zoomer->addEventListener(
                Zoom::ZOOM_IN, [this](engine::Event&) { _onZoomIn(); }, _zoomInListening.token());
            zoomer->addEventListener(
                Zoom::ZOOM_COMPLETE, [this](engine::Event&) { _onZoomComplete(); }, _zoomListening.token());
        }
    }

    _indication = std::make_shared<TutoIndication>(framework::T::instance().trans("PRECISION_LEVEL_TUTO_2"));
    _indication->setName("tutoIndication");
    _indication->setTouchable(false);
    _indication->setPosition(static_cast<float>(static_cast<int>(framework::StageDescription::current().width / 2)),
                             INDICATION_Y);
    _level->addChild(_indication);
    _indication->fadeIn();

    _pinch = std::make_shared<engine::MovieClip>(pinchFrames(), FPS);
    _pinch->setName("tutoPinch");
    _pinch->setTouchable(false);
    // The pivot goes to the middle so that the clip is centred on the stage point.
    _pinch->setPivotX(static_cast<float>(framework::half(_pinch->width())));
    _pinch->setPivotY(static_cast<float>(framework::half(_pinch->height())));
    const auto at = stagePoint(X_RATIO, Y_RATIO);
    _pinch->setPosition(at.x, at.y);
    _pinch->setAlpha(0);
    _level->addChild(_pinch);
    // The clock drives the clip's frames, apart from the tween that fades it in. Both have to be
    // taken off the clock when the clip goes.
    clock.add(_pinch);
    _pinch->setLoop(true);
    _pinch->play();
    clock.tween(*_pinch, PINCH_FADE_DURATION, {.alpha = 1.0f});
}

void PrecisionLevelTuto::_onMapTouched() {
    _touchListening.end();
    _touches = 1;
    // A touch before any completed zoom is only remembered; _onZoomComplete() then finishes
    // without the second step.
    if (_zooms > 0) finishTuto();
}

void PrecisionLevelTuto::_onZoomIn() {
    _zoomInListening.end();
    // The object is kept, because the second step gives it another text.
    if (_indication) _indication->fadeOut();
}

void PrecisionLevelTuto::_onZoomComplete() {
    _zoomListening.end();
    _zooms = 1;
    if (_pinch) {
        // The pinch fades out and goes by itself, even when the tutorial ends meanwhile.
        auto& clock = framework::GameClock::get();
        // The fade-in may still be running and would work against the fade-out.
        clock.removeTweens(_pinch.get());
        std::weak_ptr<engine::MovieClip> weak = _pinch;
        clock.tween(*_pinch, PINCH_FADE_DURATION, {.alpha = 0.0f, .onComplete = [weak] {
                                                       auto pinch = weak.lock();
                                                       if (!pinch) return;
                                                       pinch->stop();
                                                       framework::GameClock::get().remove(pinch.get());
                                                       pinch->removeFromParent(true);
                                                   }});
        // Letting go here leaves the clip to its fade: _dropPinch(), called from dispose(), finds
        // null and does not cut it short.
        _pinch.reset();
    }
    if (_touches > 0)
        finishTuto();
    else
        _showSecondStep();
}

// Removes the pinch at once, for a tutorial disposed of before a zoom has completed.
void PrecisionLevelTuto::_dropPinch() {
    if (!_pinch) return;
    auto& clock = framework::GameClock::get();
    clock.removeTweens(_pinch.get());
    clock.remove(_pinch.get());
    _pinch->stop();
    const auto pinch = std::move(_pinch);
    pinch->removeFromParent(true);
}

void PrecisionLevelTuto::_showSecondStep() {
    if (!_level) return;
    auto& clock = framework::GameClock::get();
    if (_indication) {
        // The keys run against the order of display: _2 is the first text, set in init(), and _1
        // the second.
        _indication->setText(framework::T::instance().trans("PRECISION_LEVEL_TUTO_1"));
        // Drops the fade-out begun by _onZoomIn(), which could otherwise hide the new text.
        clock.removeTweens(_indication.get());
        _indication->setY(INDICATION_Y);
        _indication->fadeIn();
        // The delayed call holds the text weakly, as it may be gone or disposed of by the time the
        // delay is over.
        std::weak_ptr<TutoIndication> weak = _indication;
        clock.delayCall(
            [weak] {
                if (auto indication = weak.lock(); indication && !indication->isDisposed())
                    indication->fadeOut(true);
            },
            SECOND_INDICATION_DELAY, lifetime());
    }
    _finger = makeTutoFinger();
    _finger->setPivotX(static_cast<float>(framework::half(_finger->width())));
    _finger->setPivotY(static_cast<float>(framework::half(_finger->height())));
    // setRotation() is given radians: 90 degrees would be about 1.571.
    _finger->setRotation(FINGER_ROTATION_DEGREES * std::numbers::pi_v<float> / 180.0f);
    const auto at = stagePoint(X_RATIO, Y_RATIO);
    _finger->setPosition(at.x, at.y);
    _finger->setScale(FINGER_START_SCALE);
    _finger->setAlpha(0);
    _level->addChild(_finger);
    clock.tween(*_finger, FINGER_TAP_DURATION,
                {.transition = engine::Transitions::EASE_IN_OUT,
                 .repeatCount = FINGER_TAP_REPETITIONS,
                 .scale = FINGER_TAP_SCALE,
                 .alpha = 1.0f});
}

void PrecisionLevelTuto::finishTuto() {
    if (_finished) return;
    // Set before the rest, so that a call made again during the clean-up returns at once.
    _finished = true;
    _touchListening.end();
    _zoomInListening.end();
    _zoomListening.end();
    // The finger exists only if the second step was reached. The pinch needs nothing here, since
    // _onZoomComplete() releases it before it calls this method.
    if (_finger) {
        framework::GameClock::get().removeTweens(_finger.get());
        const auto finger = std::move(_finger);
        finger->removeFromParent(true);
    }
    Tuto::finishTuto();
}

void PrecisionLevelTuto::dispose() {
    _touchListening.end();
    _zoomInListening.end();
    _zoomListening.end();
    // Unlike finishTuto(), this also has to deal with a pinch still on show. It leaves _finished
    // as it is, so being disposed of midway does not count as finishing.
    _dropPinch();
    if (_finger) {
        framework::GameClock::get().removeTweens(_finger.get());
        const auto finger = std::move(_finger);
        finger->removeFromParent(true);
    }
    _indication.reset();
    _level = nullptr;
    Tuto::dispose();
}

}  // namespace app
