/*
 * Shows a distance in whole kilometres with a rating, or a single perfect message when there is no
 * distance, on a sign whose arrow tip marks a place. setData fills the texts and placeAt stores
 * the target; being added to the stage starts a fade and slide that ends there, so both belong
 * before the adding. keptInside only computes a place that keeps the sign within an area, and the
 * caller passes the result to placeAt.
 */
#include "app/game/display/Sign.h"

#include "app/display/UiTexture.h"
#include "app/utils/Fonts.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/utils/FM.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The box has the full size of the sign; callers choose the line by setting y afterwards.
std::shared_ptr<engine::TextField> signText(float width, float height, float size, const std::string& name) {
    engine::TextFormat format;
    format.font = framework::FM::instance().getFont(Fonts::simplyfont_title);
    format.size = size;
    format.color = 0xFFFFFF;
    format.bold = true;
    format.vAlign = engine::VAlign::Top;
    auto field = std::make_shared<engine::TextField>(width, height, "", format);
    field->setName(name);
    field->setTouchable(false);
    // A long translation shrinks rather than leaving the sign.
    field->setAutoScale(true);
    field->setX(Sign::TEXT_X);
    if (framework::FM::instance().getLanguage() == "zh") framework::T::applyNativeDropShadow(*field);
    return field;
}

// Moves [low, low + size] into [areaLow, areaLow + areaSize]; centred when it cannot fit.
float keptBetween(float low, float size, float areaLow, float areaSize) {
    // Must come before the clamp, whose bounds would otherwise be reversed, which std::clamp does
    // not allow. A size of 120 in an area from 0 to 100 starts at -10 and overhangs 10 on both
    // sides.
    if (size >= areaSize) return areaLow + (areaSize - size) / 2;
    // For an area from 0 to 100 and a size of 40, a low edge of 80 is pulled back to 60.
    return std::clamp(low, areaLow, areaLow + areaSize - size);
}

}  // namespace

Sign::Sign() {
    setName(NAME);
    setTouchable(false);
    _image = std::make_shared<engine::Image>(uiTexture(TEXTURE));
    _image->setTouchable(false);
    addChild(_image);
    const float w = _image->width(), h = _image->height();
    _main = signText(w, h, MAIN_TEXT_SIZE, "signText");
    _rating = signText(w, h, RATING_TEXT_SIZE, "signRating");
    _rating->setY(RATING_TEXT_Y);
    addChild(_main);
    addChild(_rating);
    // The tip of the arrow.
    setPivotX(w);
    setPivotY(static_cast<float>(framework::half(h)));
    // Starts in the perfect state; needs both text fields to exist.
    setData({});
    addEventListener(engine::Event::ADDED_TO_STAGE, [this](engine::Event& e) {
        if (e.target() == this) _appear();
    }, lifetime());
}

Sign::~Sign() = default;

// The limits are exclusive: a distance equal to one goes on to the next test.
const char* Sign::ratingKey(int wholeKm) {
    if (wholeKm < SUPER_BELOW_KM) return SUPER_KEY;
    if (wholeKm < GOOD_BELOW_KM) return GOOD_KEY;
    return FAR_KEY;
}

void Sign::setData(Data data) {
    _data = data;
    const auto& t = framework::T::instance();
    if (_data.distance) {
        // Rounded down, so 49.9 shows as 49. The rating uses the same whole number and cannot
        // disagree with the text. A distance of 0.4 shows 0 and is still rated; only a missing
        // distance is perfect.
        const int km = static_cast<int>(std::floor(*_data.distance));
        _main->setText(std::to_string(km) + KM_SUFFIX);
        _main->setY(MAIN_TEXT_Y);
        _rating->setText(t.trans(ratingKey(km)));
    } else {
        _main->setText(t.trans(PERFECT_KEY));
        _main->setY(PERFECT_TEXT_Y);
        // Clears the rating left by an earlier question.
        _rating->setText("");
    }
}

const char* Sign::ratingShown() const {
    if (!_data.distance) return PERFECT_KEY;
    return ratingKey(static_cast<int>(std::floor(*_data.distance)));
}

void Sign::placeAt(engine::Point place) {
    // Remembered separately because the entrance animation changes the actual position.
    _place = place;
    setPosition(place.x, place.y);
}

engine::Point Sign::keptInside(engine::Point place, const engine::Rectangle& area) const {
    const float w = _image->width(), h = _image->height();
    // Works on the sign's left edge, then converts back to the arrow tip. With a width and pivot
    // of 100 and an area from 0 to 400, a place at x = 50 puts the edge at -50; it is moved to 0,
    // and 100 is returned.
    const float left = keptBetween(place.x - pivotX(), w, area.x, area.width);
    const float top = keptBetween(place.y - pivotY(), h, area.y, area.height);
    return {left + pivotX(), top + pivotY()};
}

// Runs on each arrival on the stage. Cancelling older tweens first keeps a quick removal and
// return from leaving two animations on the sign. Alpha 0 hides it during the delay.
void Sign::_appear() {
    auto& clock = framework::GameClock::get();
    clock.removeTweens(static_cast<const engine::DisplayObject*>(this));
    setAlpha(0);
    setPosition(_place.x + SHOW_OFFSET_X, _place.y + SHOW_OFFSET_Y);
    clock.tween(*this, SHOW_DURATION, {.delay = SHOW_DELAY, .x = _place.x, .y = _place.y, .alpha = 1.0f});
}

}  // namespace app
