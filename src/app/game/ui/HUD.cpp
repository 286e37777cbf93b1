/*
 * Puts a pause button on the HUD and turns its trigger into a click sound and an event, with a
 * tagged constructor that lets subclasses add their own children below the button first.
 */
#include "app/game/ui/HUD.h"

#include "app/Game.h"
#include "app/display/ButtonRoundPause.h"

#include "framework/display/GameClock.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"

namespace app {

HUD::HUD() : HUD(PauseButtonLater{}) {
    addPauseButton();
}

HUD::HUD(PauseButtonLater) {
    setName("hud");
}

HUD::~HUD() = default;

void HUD::addPauseButton() {
    // A second call changes nothing, so the button keeps its place among the children and its
    // single listener.
    if (_pauseBtn) return;
    _pauseBtn = std::make_shared<ButtonRoundPause>();
    _pauseBtn->setName(PAUSE_BUTTON_NAME);
    _pauseBtn->setPosition(PAUSE_X, PAUSE_Y);
    addChild(_pauseBtn);
    framework::GameClock::get().tween(*_pauseBtn, PAUSE_FADE_DURATION, {.alpha = PAUSE_ALPHA});
    _pauseBtn->addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event&) {
            // A trigger that comes once the HUD is off the stage neither clicks nor asks for a
            // pause.
            if (!stage()) return;
            framework::SoundEngine::instance().playSound(CLICK_SOUND);
            dispatchEventWith(Game::PAUSE_GAME);
        },
        lifetime());
}

void HUD::hidePauseBtn() {
    if (_pauseBtn) _pauseBtn->setVisible(false);
}

void HUD::showPauseBtn() {
    if (_pauseBtn) _pauseBtn->setVisible(true);
}

}  // namespace app
