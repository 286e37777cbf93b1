/*
 * Builds the title scene back to front, then lets two clocks animate it: tweens on the game clock
 * fade the logo in and sail the ships on, while an ENTER_FRAME listener nudges the ships through
 * _drift(). Most places are set once in initialize(); the two logos get theirs in draw(), from the
 * stage size of that moment. The button group reports a choice by name once it has faded out, and
 * _onButtonTouched() turns that name into a bubbling event for the flow. _destroy() stops the
 * frame listener, then lets go of the objects.
 */
#include "app/screens/screen_title/ScreenTitle.h"

#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/game/GameFlow.h"
#include "app/game/GlobalContent.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/screens/screen_title/ScreenTitleIntroButtons.h"
#include "app/screens/screen_title/ScreenTitleLogoKelvo.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/BackgroundImage.h"
#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"
#include "engine/text/TextField.h"

#include <cmath>
#include <numbers>

namespace app {

namespace {

constexpr float VERSION_BOX = 100;
// A box of 100 placed 102 from the right and bottom edges leaves the gap of 102 - 100 = 2 units.
constexpr float VERSION_OFFSET = 102;

// How each ship wanders: per-frame step = (cos, sin)(speed x t ms) x amplitude.
struct Drift {
    double speed;
    double amplitude;
};
// Entry i drives _ships[i], so both arrays keep the same order and length. Amplitude over speed is
// 100 in each entry, so at 60 frames a second each ship traces a circle of about 100 / 16.7 = 6
// units radius; the slower ones just take longer, about 6.3, 12.6 and 31.4 seconds a turn.
constexpr std::array<Drift, 3> DRIFTS{{{0.001, 0.1}, {0.0005, 0.05}, {0.0002, 0.02}}};

}  // namespace

ScreenTitle::ScreenTitle() {
    setName("screenTitle");
}

ScreenTitle::~ScreenTitle() = default;

// The order of the addChild() calls is the stacking order: sky, ships, maker's logo, game logo,
// buttons, version text. Moving a block changes what covers what.
void ScreenTitle::initialize() {
    const auto W = static_cast<float>(GameContext::stage().width);
    const auto H = static_cast<float>(GameContext::stage().height);

    // Whatever the last screen unlocked is announced here; the music starts over from its beginning.
    if (AchievementsManager::hasInstance()) AchievementsManager::instance().checkAchievements();
    auto& sound = GameContext::sound();
    sound.stopAllSound(true);
    // Unregistered music is skipped, which leaves the title silent.
    if (sound.hasSoundRegistered(MUSIC)) sound.playMusic(MUSIC, MUSIC_VOLUME);

    // The sky behind everything.
    _background = std::make_shared<framework::BackgroundImage>(uiTexture(BACKGROUND), W, H, true, true);
    _background->setName("titleBackground");
    addChild(_background);

    // Three ships of different sizes wait off-stage for their entrance.
    const auto shipTexture = uiTexture(SHIP);
    for (auto& ship : _ships) {
        ship = std::make_shared<engine::Image>(shipTexture);
        ship->setTouchable(false);
    }
    auto& s1 = *_ships[0];
    s1.setName("ship1");
    s1.setPivotX(static_cast<float>(framework::half(s1.quadWidth())));
    // With its pivot at half its width, a ship at x = -width still ends half a width left of the
    // stage; its y starts at the bottom edge.
    s1.setPosition(-s1.width(), H);
    auto& s2 = *_ships[1];
    s2.setName("ship2");
    s2.setScale(0.4f);
    s2.setPivotX(static_cast<float>(framework::half(s2.quadWidth())));
    s2.setPivotY(static_cast<float>(framework::half(s2.quadHeight())));
    s2.setRotation(static_cast<float>(20 * std::numbers::pi / 180));
    s2.setPosition(-s2.width(), 0.45f * H);
    auto& s3 = *_ships[2];
    s3.setName("ship3");
    // The negative x scale mirrors the picture, which then extends to the left of its x. Starting
    // one width past the right edge therefore keeps it just outside.
    s3.setScaleX(-0.2f);
    s3.setScaleY(0.2f);
    s3.setPosition(W + s3.width(), 0.8f * H);
    for (auto& ship : _ships) addChild(ship);

    // The maker's logo, a link to the website.
    _makerLogo = std::make_shared<ScreenTitleLogoKelvo>();
    addChild(_makerLogo);

    // The game's logo fades in on the game clock.
    _logo = std::make_shared<engine::Image>(uiTexture(LOGO));
    _logo->setName("titleLogo");
    _logo->setTouchable(false);
    _logo->setPivotX(static_cast<float>(framework::half(_logo->quadWidth())));
    _logo->setPivotY(static_cast<float>(framework::half(_logo->quadHeight())));
    _logo->setAlpha(0);
    addChild(_logo);
    auto& clock = GameContext::gameClock();
    engine::TweenOptions logoIn;
    logoIn.alpha = 1.0f;
    clock.tween(*_logo, LOGO_FADE_IN, logoIn);

    // The buttons; Play leads on through the flow.
    _buttons = std::make_shared<ScreenTitleIntroButtons>();
    _buttons->setPosition(static_cast<float>(framework::half(W)), 0.52f * H);
    _buttons->addEventListener(
        ScreenTitleIntroButtons::BUTTON_TOUCHED,
        [this](engine::Event& e) {
            // An event without a string as its data is ignored.
            if (const auto* name = e.dataAs<std::string>()) _onButtonTouched(*name);
        },
        lifetime());
    addChild(_buttons);

    // The ships sail in one after the other, then drift a little every frame.
    const std::array<engine::TweenOptions, 3> entrances{{
        {.transition = engine::Transitions::EASE_OUT, .delay = 0.5, .x = 0.0f, .y = 0.67f * H},
        {.transition = engine::Transitions::EASE_OUT, .delay = 0.7, .x = 0.2f * W, .y = 0.45f * H},
        {.transition = engine::Transitions::EASE_OUT, .delay = 1.0, .x = 0.7f * W, .y = 0.7f * H},
    }};
    // Index i matches entrances[i]. Delay plus duration gives arrivals at 0.9, 1.2 and 1.7, so
    // each ship sets off before the one ahead has arrived.
    const std::array<double, 3> durations{0.4, 0.5, 0.7};
    for (std::size_t i = 0; i < _ships.size(); ++i) clock.tween(*_ships[i], durations[i], entrances[i]);
    // The listener is added at once, not after the entrances, so ships still waiting or sailing
    // are stepped too.
    addEventListener(
        engine::Event::ENTER_FRAME, [this](engine::Event&) { _drift(); }, lifetime());

    // The version, 2 units from the bottom-right corner.
    _version = makeText(VERSION_BOX, VERSION_BOX, GlobalContent::VERSION_NUMBER, Fonts::mini, 10, 0xFFFFFF,
                        "versionText");
    // makeText() hands back a general display object; the alignment that pushes the text into the
    // corner of its box needs the TextField behind it.
    if (auto* field = dynamic_cast<engine::TextField*>(_version.get())) {
        field->setHAlign(engine::HAlign::Right);
        field->setVAlign(engine::VAlign::Bottom);
    }
    _version->setPosition(W - VERSION_OFFSET, H - VERSION_OFFSET);
    addChild(_version);
    engine::Log::info("Version Number : " + GlobalContent::VERSION_NUMBER);

    // On the title the back key is the system's (it leaves the game).
    setBackBtnHandler(nullptr);
}

// Both positions depend on the stage size, and the maker's logo also on its own: 200 wide on a
// stage of 1024, it goes to x = 1024 - 200 - 20 = 804. The null tests let this run while the logos
// do not exist.
void ScreenTitle::draw() {
    const auto W = static_cast<float>(GameContext::stage().width);
    const auto H = static_cast<float>(GameContext::stage().height);
    if (_makerLogo)
        _makerLogo->setPosition(W - _makerLogo->width() - MARGE, H - _makerLogo->height() - MARGE);
    if (_logo) _logo->setPosition(static_cast<float>(framework::half(W)), 0.21f * H);
}

// Adds a step to the current position instead of setting an absolute one, so the wandering starts
// from wherever the entrance left the ship. At t = 0 the first ship moves by (0.1, 0). The step is
// per frame, so the distance covered depends on the frame rate.
void ScreenTitle::_drift() {
    const engine::Runtime* runtime = engine::Runtime::current();
    if (!runtime) return;
    const double t = runtime->millisecondsSinceStart();
    for (std::size_t i = 0; i < _ships.size(); ++i) {
        if (!_ships[i]) continue;
        const Drift d = DRIFTS[i];
        _ships[i]->setX(_ships[i]->x() + static_cast<float>(std::cos(d.speed * t) * d.amplitude));
        _ships[i]->setY(_ships[i]->y() + static_cast<float>(std::sin(d.speed * t) * d.amplitude));
    }
}

// Names other than these two raise nothing. The events bubble, so a listener above this screen can
// receive them.
void ScreenTitle::_onButtonTouched(const std::string& name) {
    if (name == ScreenTitleIntroButtons::BUTTON_PLAY) dispatchEventWith(GameFlow::SELECT_GAME_MODE, true);
    if (name == ScreenTitleIntroButtons::BUTTON_ATLAS) dispatchEventWith(GameFlow::OPEN_ATLAS, true);
}

void ScreenTitle::_destroy() {
    // The frame listener goes before the ships it moves; the base class cleans up last, after this
    // screen has dropped its own references.
    removeEventListeners(engine::Event::ENTER_FRAME);
    _background.reset();
    for (auto& ship : _ships) ship.reset();
    _logo.reset();
    _makerLogo.reset();
    _buttons.reset();
    _version.reset();
    framework::KelvoScreen::_destroy();
}

}  // namespace app
