#include "app/display/EndLevelPopup.h"

#include "app/display/ButtonNext.h"
#include "app/display/ButtonRoundBack.h"
#include "app/display/EndPanelTop.h"
#include "app/display/UiTexture.h"
#include "app/display/WorldMapPopupStars.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/host/Host.h"
#include "engine/ui/DefaultButton.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace app {

namespace {

void playButtonSound() {
    framework::SoundEngine::instance().playSound(EndLevelPopup::BUTTON_SOUND);
}

/// The popups alive, oldest first, each with the token that ends with it.
struct LivePopup {
    engine::LifetimeToken alive;
    EndLevelPopup* popup;
};

std::vector<LivePopup>& livePopups() {
    static std::vector<LivePopup> all;
    return all;
}

}  // namespace

EndLevelPopup::EndLevelPopup(int stars) : _stars(std::clamp(stars, 0, 3)) {
    _banner = std::make_shared<engine::Image>(uiTexture(BANNER_TEXTURE));
    const float bannerWidth = _banner->width(), bannerHeight = _banner->height();
    const auto halfWidth = static_cast<float>(framework::half(bannerWidth));
    const auto halfHeight = static_cast<float>(framework::half(bannerHeight));
    _banner->setPivotX(halfWidth);
    _banner->setPivotY(halfHeight);
    _banner->setPosition(halfWidth, halfHeight);
    _banner->setTouchable(false);
    _banner->setAlpha(0);
    addChild(_banner);

    _next = std::make_shared<ButtonNext>();
    _next->setName(NEXT_BUTTON_NAME);
    _next->centerPivot();
    _next->setPosition(bannerWidth - NEXT_BUTTON_RIGHT, bannerHeight - BUTTONS_BOTTOM);
    _next->setAlpha(0);
    addChild(_next);

    _retry = std::make_shared<ButtonRoundBack>();
    _retry->setName(RETRY_BUTTON_NAME);
    _retry->centerPivot();
    _retry->setPosition(RETRY_BUTTON_X, bannerHeight - BUTTONS_BOTTOM);
    _retry->setAlpha(0);
    addChild(_retry);

    _starMeter = std::make_shared<WorldMapPopupStars>(_stars);
    _starMeter->setPosition(halfWidth, 0);
    _starMeter->setAlpha(0);
    addChild(_starMeter);

    // The centre of everything shown (the star meter stands above the banner's top edge).
    setPivotX(static_cast<float>(framework::half(width())));
    setPivotY(static_cast<float>(framework::half(height())));

    addEventListener(engine::Event::ADDED_TO_STAGE, [this](engine::Event&) {
        if (_phase == Phase::Folded) _unfold();
        // Space and Enter press Next (which acts, like a touch, once the summary has shown).
        engine::DefaultButton::set(_next);
    }, lifetime());

    auto& live = livePopups();
    std::erase_if(live, [](const LivePopup& p) { return !p.alive.alive(); });
    live.push_back({lifetime(), this});
}

EndLevelPopup::~EndLevelPopup() = default;

void EndLevelPopup::dispose() {
    _panelListening.end();
    _buttonsListening.end();
    engine::Sprite::dispose();
}

void EndLevelPopup::_unfold() {
    _phase = Phase::Unfolding;
    auto& clock = framework::GameClock::get();
    _banner->setScaleX(0);
    clock.tween(*_banner, BANNER_FADE_DURATION, {.alpha = 1.0f});
    // The tweens' targets are this popup's children: they go with it, and so do these callbacks.
    clock.tween(*_banner, BANNER_UNFOLD_DURATION,
                {.transition = engine::Transitions::EASE_IN_OUT_ELASTIC,
                 .scaleX = 1.0f,
                 .onComplete = [this] { _showPieces(); }});
}

void EndLevelPopup::_showPieces() {
    auto& clock = framework::GameClock::get();
    clock.tween(*_next, PIECE_FADE_DURATION, {.alpha = 1.0f});
    clock.tween(*_retry, PIECE_FADE_DURATION,
                {.alpha = 1.0f, .onComplete = [this] {
                     framework::GameClock::get().tween(
                         *_starMeter, PIECE_FADE_DURATION,
                         {.alpha = 1.0f, .onComplete = [this] { _onUnfolded(); }});
                 }});
}

void EndLevelPopup::_onUnfolded() {
    _unfolded = true;
    _starMeter->fadeIn();
    if (_phase == Phase::Unfolding) _phase = Phase::Unfolded;
    // A summary that finished while the popup unfolded arms the buttons only now they show.
    if (_summaryComplete) _arm();
    dispatchEventWith(FADE_IN_COMPLETE);
}

void EndLevelPopup::displayLevelScoring(std::shared_ptr<EndPanelTop> panel) {
    if (_panel || _summaryComplete || isDisposed()) return;
    if (!panel) {
        _onSummaryComplete();
        return;
    }
    _panel = std::move(panel);
    if (_phase < Phase::ShowingSummary) _phase = Phase::ShowingSummary;
    _panel->addEventListener(
        EndPanelTop::SCORE_DISPLAY_COMPLETE, [this](engine::Event&) { _onSummaryComplete(); },
        _panelListening.token());
    _panel->setPosition(PANEL_X, PANEL_Y);
    addChild(_panel);
    _panel->fadeIn();
    // A panel that had already shown everything raised its event before anyone listened.
    if (_panel->complete()) _onSummaryComplete();
}

void EndLevelPopup::displayLevelScoring(const std::string& levelClassName, Level& level) {
    displayLevelScoring(EndPanelTop::create(levelClassName, level));
}

void EndLevelPopup::_onSummaryComplete() {
    if (_summaryComplete) return;
    _panelListening.end();
    _summaryComplete = true;
    if (_unfolded) _arm();
}

void EndLevelPopup::_arm() {
    if (_phase >= Phase::Armed) return;
    _phase = Phase::Armed;
    const auto token = _buttonsListening.token();
    _next->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _onButton(TOUCH_NEXT_BUTTON); }, token);
    _retry->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _onButton(TOUCH_RETRY_BUTTON); }, token);
}

void EndLevelPopup::_onButton(const char* event) {
    // The first release wins: the other button is no longer heard.
    if (_phase != Phase::Armed) return;
    _buttonsListening.end();
    _phase = Phase::FadingOut;
    playButtonSound();
    setTouchable(false);
    framework::GameClock::get().tween(*this, FADE_OUT_DURATION, {.alpha = 0.0f, .onComplete = [this, event] {
                                                                     _phase = Phase::Closed;
                                                                     dispatchEventWith(event, true);
                                                                 }});
}

nlohmann::json EndLevelPopup::state() const {
    // The phase tells a script when a tap on a button can count ("armed") and when it is too late.
    static constexpr const char* PHASES[] = {"folded", "unfolding", "unfolded", "showingSummary",
                                             "armed",  "fadingOut", "closed"};
    return nlohmann::json{{"stars", _stars}, {"phase", PHASES[static_cast<int>(_phase)]}};
}

EndLevelPopup* EndLevelPopup::current() {
    auto& live = livePopups();
    std::erase_if(live, [](const LivePopup& p) { return !p.alive.alive(); });
    return live.empty() ? nullptr : live.back().popup;
}

void EndLevelPopup::installState(engine::Host& host) {
    // Reads the registry when asked, so it holds nothing of a popup.
    host.addStateProvider(STATE_KEY, []() -> nlohmann::json {
        if (EndLevelPopup* popup = current()) return popup->state();
        return nullptr;
    });
}

}  // namespace app
