/*
 * Builds the labelled pill button and runs its staggered fade-in on the game clock.
 */
#include "app/display/ButtonTitle.h"

#include "app/display/UiTexture.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/render/Texture.h"

namespace app {

ButtonTitle::ButtonTitle(const std::string& text, float textSize)
    : framework::KelvoButton(uiTexture(TEXTURE)) {
    setLabel(makeText(width(), height(), text, Fonts::simplyfont_title, textSize, 0xFFFFFF, "label"));
}

ButtonTitle::~ButtonTitle() = default;

void ButtonTitle::fadeIn(int delayIndex) {
    _clickable = true;
    setAlpha(0);
    auto& clock = framework::GameClock::get();
    // Tweens left from an earlier call would compete with the new one for the alpha.
    clock.removeTweens(this);
    engine::TweenOptions options;
    // Index 0 starts at once, while index 3 waits 0.3 s and is opaque at 0.8 s.
    options.delay = delayIndex * FADE_IN_STAGGER;
    options.alpha = 1.0f;
    clock.tween(*this, FADE_IN_DURATION, options);
}

}  // namespace app
