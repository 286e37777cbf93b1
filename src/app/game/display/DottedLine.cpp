/*
 * Lays a row of dot images along the local x axis, then moves and rotates the whole sprite so the
 * row runs between two points. place() only stores the points; being added to the stage triggers
 * _draw, and leaving it triggers _clear.
 */
#include "app/game/display/DottedLine.h"

#include "app/display/UiTexture.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace app {

DottedLine::DottedLine() {
    setName(NAME);
    setTouchable(false);
    addEventListener(engine::Event::ADDED_TO_STAGE, [this](engine::Event& e) {
        if (e.target() == this) _draw();
    }, lifetime());
    addEventListener(engine::Event::REMOVED_FROM_STAGE, [this](engine::Event& e) {
        if (e.target() == this) _clear();
    }, lifetime());
}

DottedLine::~DottedLine() = default;

void DottedLine::place(engine::Point aBegin, engine::Point aEnd) {
    _begin = aBegin;
    _end = aEnd;
}

int DottedLine::segmentsFor(float length, float segmentWidth) {
    // Written as negated comparisons so that NaN also gives 0.
    if (!(length > 0) || !(segmentWidth > 0) || !std::isfinite(length)) return 0;
    const double whole = std::floor(static_cast<double>(length) / segmentWidth);
    // A length of 105 with dots 10 wide gives 10 whole dots and one for the remaining 5, so the
    // row reaches 5 past the end; 100 gives exactly 10.
    const double n = whole + (static_cast<double>(length) - whole * segmentWidth > 0 ? 1 : 0);
    // Capped while still a double, as a huge count would not fit an int.
    return static_cast<int>(std::min<double>(n, MAX_SEGMENTS));
}

void DottedLine::_draw() {
    _clear();
    setAlpha(0);
    setPosition(_begin.x, _begin.y);
    const float dx = _end.x - _begin.x, dy = _end.y - _begin.y;
    const float length = std::hypot(dx, dy);
    const auto texture = uiTexture(TEXTURE);
    const int n = segmentsFor(length, texture->width());
    // With both points equal the line stays empty and at alpha 0.
    if (n == 0) return;
    for (int i = 0; i < n; ++i) {
        auto dot = std::make_shared<engine::Image>(texture);
        // The dots' middle runs along the line, so it joins the two marked points.
        dot->setPosition(static_cast<float>(i) * texture->width(), -texture->height() / 2);
        dot->setTouchable(false);
        addChild(dot);
    }
    // atan2 is the angle of atan(dy / dx), turned by pi when the line runs leftwards.
    setRotation(std::atan2(dy, dx));
    flatten();
    auto& clock = framework::GameClock::get();
    // Drops a tween left from an earlier time on the stage.
    clock.removeTweens(static_cast<const engine::DisplayObject*>(this));
    clock.tween(*this, APPEAR_DURATION, {.delay = APPEAR_DELAY, .alpha = 1.0f});
}

void DottedLine::_clear() {
    unflatten();
    removeChildren(true);
}

}  // namespace app
