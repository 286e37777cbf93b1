/*
 * Builds the pause button and chooses the clock that its fades run on.
 */
#include "app/display/ButtonRoundPause.h"

#include "app/display/UiTexture.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"

namespace app {

ButtonRoundPause::ButtonRoundPause() : framework::KelvoButton(uiTexture(TEXTURE)) {}

ButtonRoundPause::~ButtonRoundPause() = default;

engine::AnimationClock& ButtonRoundPause::fadeClock() {
    if (engine::Stage* s = stage()) return s->clock();
    // Off the stage there is no stage clock, so the game clock serves instead.
    return framework::GameClock::get();
}

}  // namespace app
