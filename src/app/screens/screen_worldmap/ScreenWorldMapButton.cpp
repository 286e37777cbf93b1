/*
 * Builds a level's badge from its campaign record and stars, and animates its unlocking, showing
 * and hiding. The record and score are read once in the constructor, and later changes of look
 * work from those kept values. The type decides whether touches are accepted, which stars are
 * reported and which picture is chosen. Brightness tweens are keyed on the address of _brightness
 * and scale tweens on the button itself, so cancelling one kind leaves the other running.
 */
#include "app/screens/screen_worldmap/ScreenWorldMapButton.h"

#include "app/game/GameFlow.h"
#include "app/display/UiTexture.h"
#include "app/game/IGameAssets.h"
#include "app/game/LevelManager.h"
#include "app/utils/Fonts.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Log.h"
#include "engine/display/BrightnessFilter.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include "app/game/GameContext.h"

namespace app {

namespace {

// What the button reads of the campaign: the level's record and its stored stars.
struct LevelFacts {
    // Null when the level manager has no data for the index.
    std::shared_ptr<const nlohmann::json> record;
    int stars = 0;
};
LevelFacts levelFacts(int index) {
    LevelFacts facts;
    auto& levels = LevelManager::instance();
    if (auto data = levels.getLevelData(index)) facts.record = std::make_shared<const nlohmann::json>(*data);
    const int score = levels.getLevelScore(index);
    // A score outside 1 to 3 counts as no stars, because the number becomes part of a texture
    // name.
    facts.stars = score >= 1 && score <= 3 ? score : 0;
    return facts;
}

std::string lower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char may hold, hence the cast
    // to unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Gives an empty string for a null record, a missing field or one that is not text; _applyLook
// then keeps the plain badge.
std::string gameplayOf(const nlohmann::json* record) {
    if (!record || !record->is_object()) return {};
    auto it = record->find("gameplay");
    return it != record->end() && it->is_string() ? lower(it->get<std::string>()) : std::string();
}

}  // namespace

ScreenWorldMapButton::ScreenWorldMapButton(const std::string& type, int index)
    : engine::Button(uiTexture(INACTIVE_TEXTURE)), _index(index), _type(type) {
    auto facts = levelFacts(index);
    _record = std::move(facts.record);
    _storedStars = facts.stars;
    setName("levelButton" + std::to_string(index));
    setScaleWhenDown(PRESS_SCALE);
    // A locked level keeps its look: it is disabled, not dimmed.
    setAlphaWhenDisabled(1);
    setEnabled(active());
    _applyLook();
    // Measured after _applyLook, since the chosen skin may differ in size from the inactive one
    // given to the base class. The label box and the pivot both derive from these numbers.
    _fastWidth = static_cast<int>(image()->quadWidth());
    _fastHeight = static_cast<int>(image()->quadHeight());

    // The number, in the title font whatever the language (digits read the same everywhere).
    engine::TextFormat format;
    format.font = Fonts::simplyfont_title;
    format.size = LABEL_SIZE;
    format.color = 0xFFFFFF;
    // A skin of 100 x 110 gives a text box 95 wide and 80 high. Index 0 is labelled "1".
    auto label = std::make_shared<engine::TextField>(static_cast<float>(_fastWidth) - LABEL_INSET_RIGHT,
                                                     static_cast<float>(_fastHeight) - LABEL_INSET_BOTTOM,
                                                     std::to_string(index + 1), format);
    label->setName("levelNumber");
    setLabel(label);
    setPivotX(static_cast<float>(framework::half(_fastWidth)));
    setPivotY(static_cast<float>(framework::half(_fastHeight)));
}

ScreenWorldMapButton::~ScreenWorldMapButton() = default;

// The stored stars are kept while the level is locked, so they count as soon as the type becomes
// ACTIVE.
int ScreenWorldMapButton::stars() const {
    return active() ? _storedStars : 0;
}

// An active "drag" level with two stars asks for "level_active_2_stars_drag". A locked level, or
// one without a gameplay, uses the inactive texture.
void ScreenWorldMapButton::_applyLook() {
    const std::string gameplay = gameplayOf(_record.get());
    std::string name = INACTIVE_TEXTURE;
    if (active() && !gameplay.empty())
        name = "level_active_" + std::to_string(_storedStars) + "_stars_" + gameplay;
    std::shared_ptr<engine::Texture> skin;
    if (const auto& assets = GameContext::assets()) skin = assets->getTexture(name);
    if (!skin) {
        // A level of an unknown kind (a damaged catalogue) shows the plain badge rather than nothing.
        if (name != INACTIVE_TEXTURE)
            engine::Log::warning("World map: no picture " + name + " for level " +
                                 std::to_string(_index + 1));
        name = INACTIVE_TEXTURE;
        skin = uiTexture(name);
    }
    // Recorded after the fallback, so it names the picture really shown.
    _lookName = name;
    setUpState(skin);
}

void ScreenWorldMapButton::setType(const std::string& type) {
    _type = type;
    // It takes touches as its type says at once; the look follows the flash.
    setEnabled(active());
    auto& clock = framework::GameClock::get();
    // A call during a running flash cancels that flash first, so two tweens never drive the
    // brightness against each other.
    clock.removeTweens(&_brightness);
    auto toWhite = std::make_shared<engine::Tween>(lifetime(), &_brightness, FLASH_DURATION);
    toWhite->animate([this] { return _brightness; }, [this](float b) { setBrightness(b); }, 1.0f);
    // Tied to this button: once it is disposed nothing below runs.
    toWhite->setOnComplete([this] {
        // The picture changes at full white, which hides the switch.
        _applyLook();
        auto back = std::make_shared<engine::Tween>(lifetime(), &_brightness, FLASH_DURATION);
        back->animate([this] { return _brightness; }, [this](float b) { setBrightness(b); }, 0.0f);
        framework::GameClock::get().add(back);
    });
    clock.add(toWhite);
}

// The filter is created at the first brightness other than zero, so a button that has never
// flashed carries none. Once made, it is kept and merely set back to 0.
void ScreenWorldMapButton::setBrightness(float brightness) {
    _brightness = brightness;
    if (!_filter) {
        if (brightness == 0) return;
        _filter = std::make_shared<engine::BrightnessFilter>(brightness);
        setFilter(_filter);
    }
    _filter->setBrightness(brightness);
}

void ScreenWorldMapButton::show() {
    setVisible(true);
    auto& clock = framework::GameClock::get();
    // Stops a hide still in progress, which would otherwise pull the scale the other way.
    clock.removeTweens(this);
    engine::TweenOptions options;
    options.transition = engine::Transitions::EASE_OUT_BACK;
    options.scale = 1.0f;
    clock.tween(*this, SHOW_DURATION, options);
}

// Only the scale changes: the button stays flagged visible at scale 0.
void ScreenWorldMapButton::hide() {
    auto& clock = framework::GameClock::get();
    clock.removeTweens(this);
    engine::TweenOptions options;
    options.transition = engine::Transitions::EASE_IN_OUT;
    options.scale = 0.0f;
    clock.tween(*this, SHOW_DURATION, options);
}

// For bounds of 100 x 120 at the origin, the circle has radius 50 around (50, 50): (50, 0) is just
// inside, while (50, 110) is 60 away and misses. Returning this makes the button the target, even
// when the touch lies on its label.
engine::DisplayObject* ScreenWorldMapButton::hitTest(engine::Point localPoint) {
    if (!hitTestable()) return nullptr;
    const engine::Rectangle bounds = getBounds(this);
    const float r = bounds.width / 2;
    const float dx = localPoint.x - (bounds.x + bounds.width / 2);
    const float dy = localPoint.y - (bounds.y + bounds.height / 2 - HIT_CIRCLE_RISE);
    return dx * dx + dy * dy <= r * r ? this : nullptr;
}

}  // namespace app
