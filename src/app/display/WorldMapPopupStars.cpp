/*
 * Lays the filled stars over the empty ones and uncovers them from the left by changing one ratio.
 * A fade in is a chain of tweens on the game clock, one per star, each started by the end of the
 * one before and writing through setRatio().
 */
#include "app/display/WorldMapPopupStars.h"

#include "app/display/UiTexture.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Tween.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace app {

WorldMapPopupStars::WorldMapPopupStars(int stars) : _stars(std::clamp(stars, 0, 3)) {
    _empty = std::make_shared<engine::Image>(uiTexture(EMPTY_TEXTURE));
    _full = std::make_shared<engine::Image>(uiTexture(FULL_TEXTURE));
    addChild(_empty);
    addChild(_full);
    // The pivot comes from the empty picture, which keeps its size; the filled one changes width
    // with the ratio.
    setPivotX(static_cast<float>(framework::half(_empty->width())));
    setPivotY(static_cast<float>(framework::half(_empty->height())));
    setRatio(0);
}

WorldMapPopupStars::~WorldMapPopupStars() = default;

void WorldMapPopupStars::setRatio(float ratio) {
    _ratio = std::clamp(ratio, 0.0f, 1.0f);
    // Corners 1 and 3 are the right-hand ones. Cutting the texture and the width by the same
    // factor keeps the stars unstretched: at 0.31 the image is 31% wide and shows the left 31% of
    // the picture.
    _full->setTexCoords(1, _ratio, 0);
    _full->setTexCoords(3, _ratio, 1);
    _full->setScaleX(_ratio);
}

void WorldMapPopupStars::fadeIn() {
    if (_stars == 0) return;
    _step(1);
}

void WorldMapPopupStars::_step(int n) {
    auto tween = std::make_shared<engine::Tween>(*this, STEP_DURATION, engine::Transitions::EASE_IN);
    tween->animate([this] { return _ratio; }, [this](float v) { setRatio(v); },
                   STEP_RATIOS[static_cast<std::size_t>(n)]);
    // The tween is tied to this meter: once it is disposed nothing below runs.
    tween->setOnComplete([this, n] {
        // With two stars the ratio goes to 0.31, then to 0.7, and stops. The clamp in the
        // constructor keeps n within STEP_RATIOS.
        if (n < _stars) _step(n + 1);
    });
    framework::GameClock::get().add(tween);
}

}  // namespace app
