/*
 * Lays a text field over a bubble picture, both centred on the origin, and slides the whole sprite
 * with tweens on the game clock. The constructor measures the picture once, and both fades use
 * that height as their travel. A finished fade in followed by a fade out therefore ends at the y
 * where the first began.
 */
#include "app/display/TutoIndication.h"

#include "app/display/UiTexture.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

namespace app {

TutoIndication::TutoIndication(const std::string& text) {
    _bubble = std::make_shared<engine::Image>(uiTexture(TEXTURE));
    _bubble->setPosition(static_cast<float>(-framework::half(_bubble->width())),
                         static_cast<float>(-framework::half(_bubble->height())));
    _bubbleHeight = _bubble->height();
    addChild(_bubble);

    // The field is centred too, so the padding of 30 is shared by both sides: a bubble 400 wide
    // gives a field 370 wide, about 15 in from each edge.
    const float width = _bubble->width() - PADDING;
    _field = std::dynamic_pointer_cast<engine::TextField>(
        makeText(width, TEXT_HEIGHT, text, Fonts::simply_font, TEXT_SIZE, 0xFFFFFF, "tutoText"));
    _field->setAutoScale(true);
    _field->setPosition(static_cast<float>(-framework::half(width)),
                        static_cast<float>(-framework::half(TEXT_HEIGHT)));
    addChild(_field);
}

TutoIndication::~TutoIndication() = default;

const std::string& TutoIndication::text() const {
    return _field->text();
}

void TutoIndication::setText(const std::string& text) {
    _field->setText(text);
}

void TutoIndication::fadeIn() {
    setAlpha(0);
    engine::TweenOptions options;
    // The target counts from the y at the time of the call, so the caller first places the bubble
    // one height above its resting place: from -50 with a height of 120 it comes to rest at 70.
    options.y = y() + _bubbleHeight;
    options.alpha = 1.0f;
    framework::GameClock::get().tween(*this, FADE_IN_DURATION, options);
}

void TutoIndication::fadeOut(bool remove) {
    engine::TweenOptions options;
    options.y = y() - _bubbleHeight;
    options.alpha = 0.0f;
    // Removal waits for the tween to complete, so the bubble stays a child of its parent while it
    // fades.
    if (remove) options.onComplete = [this] { removeFromParent(true); };
    framework::GameClock::get().tween(*this, FADE_OUT_DURATION, options);
}

}  // namespace app
