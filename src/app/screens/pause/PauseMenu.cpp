/*
 * Builds the pause overlay once in the constructor, then lets arrival on the stage and departure
 * from it drive everything else. The state moves only from Built to Open to Closed, so one
 * instance serves one pause and initialize must come before the menu is added. Arrival pauses the
 * elements, borrows the screen's back key and may stop the clock; departure gives these back.
 * Resume only raises an event and leaves the removal to whoever answers it, while Leave removes
 * the menu itself. The credits panel swaps places with the buttons and changes what the back key
 * does.
 */
#include "app/screens/pause/PauseMenu.h"

#include "app/game/GameContext.h"
#include "app/game/GameFlow.h"
#include "app/display/ButtonText.h"
#include "app/display/UiTexture.h"
#include "app/game/GlobalContent.h"
#include "app/screens/pause/ButtonCredits.h"
#include "app/screens/pause/ButtonSound.h"
#include "app/screens/pause/ButtonSpeech.h"
#include "app/screens/pause/Credits.h"
#include "app/speech/Speech.h"

#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/T.h"

#include "engine/core/Event.h"
#include "engine/display/Quad.h"
#include "engine/render/Texture.h"
#include "engine/input/TouchEvent.h"
#include "engine/ui/DefaultButton.h"
#include "framework/utils/StageDescription.h"

namespace app {

namespace {

// What the menu asks of the flow: the game clock and the event that leaves the level.
struct Flow {
    static bool clockAttached() { return GameContext::gameClockAttached(); }
    static void detachClock() { GameContext::detachGameClock(); }
    static void attachClock() { GameContext::attachGameClock(); }
    static constexpr const char* BACK_TO_WORLDMAP = GameFlow::BACK_TO_WORLDMAP;
};

}  // namespace

PauseMenu::PauseMenu() {
    setName("pauseMenu");
    const double W = framework::StageDescription::current().width;
    const double H = framework::StageDescription::current().height;

    // The shade takes every touch that misses the buttons, so nothing under the menu is touched.
    _shade = std::make_shared<engine::Quad>(static_cast<float>(W), static_cast<float>(H), 0x000000);
    _shade->setName("pauseShade");
    _shade->setAlpha(SHADE_ALPHA);
    addChild(_shade);

    _buttons = std::make_shared<engine::Sprite>();
    _buttons->setName("pauseButtons");
    addChild(_buttons);

    auto& t = framework::T::instance();
    // With the pivot centred, the position is the button's centre. For a stage 768 high and both
    // buttons 80 high, Resume's centre is (768 - 80 - 10) / 2 = 339 and Leave's is (768 + 80 +
    // 100) / 2 = 474, which leaves a gap of 55 between them.
    _resume = std::make_shared<ButtonText>(uiTexture(BUTTON_TEXTURE), t.trans(RESUME_KEY));
    _resume->setName("resumeButton");
    _resume->centerPivot();
    _resume->setPosition(static_cast<float>(framework::half(W)),
                         static_cast<float>(framework::half(H - _resume->height() - RESUME_OFFSET)));
    _buttons->addChild(_resume);

    _leave = std::make_shared<ButtonText>(uiTexture(BUTTON_TEXTURE), t.trans(LEAVE_KEY));
    _leave->setName("leaveButton");
    _leave->centerPivot();
    _leave->setPosition(static_cast<float>(framework::half(W)),
                        static_cast<float>(framework::half(H + _leave->height() + LEAVE_OFFSET)));
    _buttons->addChild(_leave);

    // Placed before the speech and credits buttons, because both take their position from this
    // one.
    _sound = std::make_shared<ButtonSound>();
    _sound->setPosition(static_cast<float>(W - _sound->width() - MARGIN),
                        static_cast<float>(H - _sound->height() - MARGIN));
    _buttons->addChild(_sound);

    // Speaking on/off sits above the sound button, when the build has spoken names at all.
    if (Speech::available()) {
        _speech = std::make_shared<ButtonSpeech>();
        _speech->setPosition(_sound->x(), _sound->y() - MARGIN - _speech->height());
        _buttons->addChild(_speech);
    }

    _creditsButton = std::make_shared<ButtonCredits>();
    _creditsButton->setPosition(_sound->x() - MARGIN - _creditsButton->width(),
                                static_cast<float>(H - _creditsButton->height() - MARGIN));
    _buttons->addChild(_creditsButton);

    // Built now, shown only when asked for.
    _credits = std::make_shared<Credits>();

    // The target check ignores events that concern another display object, so only the menu's own
    // arrival or departure changes its state.
    addEventListener(engine::Event::ADDED_TO_STAGE, [this](engine::Event& e) {
        if (e.target() == this) _onAddedToStage();
    }, lifetime());
    addEventListener(engine::Event::REMOVED_FROM_STAGE, [this](engine::Event& e) {
        if (e.target() == this) _onRemovedFromStage();
    }, lifetime());
}

PauseMenu::~PauseMenu() = default;

void PauseMenu::initialize(const framework::KelvoScreen::PausableList& pausedElements,
                           const std::shared_ptr<framework::KelvoScreen>& screen) {
    // Once the menu has opened, the list must stay the one that was paused, since the same list is
    // resumed on departure.
    if (_state != State::Built) return;
    _elements = pausedElements;
    _parentScreen = screen;
}

void PauseMenu::checkSoundMuted() {
    // The pointer is kept after the menu closes, so a late call is stopped by the disposed check,
    // not by the null check.
    if (_sound && !_sound->isDisposed()) _sound->checkSoundMuted();
}

void PauseMenu::_onAddedToStage() {
    if (_state != State::Built) return;
    _state = State::Open;

    for (const auto& element : _elements)
        if (element) element->pause();

    // Without a living screen from initialize, the parent stands in if it is a KelvoScreen.
    // Otherwise the back key is left alone.
    if (_parentScreen.expired())
        if (auto* screen = dynamic_cast<framework::KelvoScreen*>(parent()))
            _parentScreen = screen->sharedAs<framework::KelvoScreen>();
    if (auto screen = _parentScreen.lock()) {
        // Saved before _setBackKey overwrites it, or departure would have nothing to give back.
        _screenBackHandler = screen->backBtnHandler();
        _setBackKey(&PauseMenu::_backKeyResume);
    }

    _resume->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _resumeGame(true); }, _resumeListening.token());
    _leave->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _leaveGame(); }, _leaveListening.token());
    _creditsButton->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _showCredits(); }, _creditsListening.token());

    _sound->activate();
    if (_speech) _speech->activate();
    // Space and Enter press Resume while the menu shows it.
    engine::DefaultButton::set(_resume);

    // Only a clock this menu stopped is started again when it goes.
    if (Flow::clockAttached()) {
        Flow::detachClock();
        _detachedClock = true;
    }
}

void PauseMenu::_onRemovedFromStage() {
    // Runs once per menu: a removal followed by dispose, or the reverse, finds the state already
    // Closed the second time.
    if (_state != State::Open) return;
    _state = State::Closed;

    _resumeListening.end();
    _leaveListening.end();
    _creditsListening.end();
    _panelListening.end();
    _sound->deactivate();
    if (_speech) _speech->deactivate();

    // The screen gets its own back-key handler again.
    if (auto screen = _parentScreen.lock()) screen->setBackBtnHandler(std::move(_screenBackHandler));
    _parentScreen.reset();
    _screenBackHandler = nullptr;

    removeChildren(0, -1, true);
    // The panel is a child only while it is shown, so removing the children does not reach it in
    // the usual case.
    _credits->dispose();
    _creditsShown = false;

    // The list moves to a local first, so the member is already empty while the elements run their
    // resume code.
    const auto elements = std::move(_elements);
    _elements.clear();
    for (const auto& element : elements)
        if (element) element->resume();

    if (_detachedClock) {
        _detachedClock = false;
        Flow::attachClock();
    }
}

void PauseMenu::_setBackKey(void (PauseMenu::*action)()) {
    auto screen = _parentScreen.lock();
    if (!screen) return;
    // The screen holds this handler and may outlive the menu; the token keeps a late key press
    // from reaching a dead object.
    screen->setBackBtnHandler([this, token = lifetime(), action] {
        if (token.alive()) (this->*action)();
    });
}

void PauseMenu::_backKeyResume() {
    _resumeGame(false);
}

void PauseMenu::_backKeyCloseCredits() {
    _closeCredits(false);
}

void PauseMenu::_resumeGame(bool touched) {
    // The first choice wins: _choiceMade is never cleared, so a second press, or Leave after
    // Resume, does nothing. The back key comes here with touched false and makes no sound.
    if (_state != State::Open || _choiceMade || _creditsShown) return;
    _choiceMade = true;
    if (touched) _clic();
    _resumeListening.end();
    const auto self = sharedAs<PauseMenu>();  // the answer may close and release the menu
    // The paused screen hears the answer: the menu itself lies on the overlay, not on that screen.
    if (auto screen = _parentScreen.lock())
        screen->dispatchEventWith(RESUME_FROM_PAUSE_MENU, true);
    else
        dispatchEventWith(RESUME_FROM_PAUSE_MENU, true);
}

void PauseMenu::_leaveGame() {
    if (_state != State::Open || _choiceMade || _creditsShown) return;
    _choiceMade = true;
    _clic();
    _leaveListening.end();
    const auto self = sharedAs<PauseMenu>();
    // Fetched before the removal, which resets _parentScreen and detaches the menu from its
    // parent; afterwards there would be nothing to raise the event on.
    std::shared_ptr<engine::DisplayObject> screen = _parentScreen.lock();
    if (!screen && parent()) screen = parent()->sharedAs<engine::DisplayObject>();
    // Leaving the stage resumes the elements and the game clock before the world map is asked for.
    removeFromParent();
    if (screen) screen->dispatchEventWith(Flow::BACK_TO_WORLDMAP, true);
}

void PauseMenu::_showCredits() {
    if (_state != State::Open || _choiceMade || _creditsShown) return;
    _clic();
    _creditsShown = true;
    _buttons->setVisible(false);
    addChild(_credits);
    // Added at each showing and ended at each closing, so reopening the panel does not stack
    // listeners. The panel closes when the touch is lifted, not when it begins.
    _credits->addEventListener(
        engine::TouchEvent::TOUCH,
        [this](engine::Event& e) {
            const auto& touch = static_cast<engine::TouchEvent&>(e);
            if (touch.getTouch(_credits.get(), engine::TouchPhase::Ended)) _closeCredits(true);
        },
        _panelListening.token());
    _setBackKey(&PauseMenu::_backKeyCloseCredits);
}

void PauseMenu::_closeCredits(bool touched) {
    if (_state != State::Open || !_creditsShown) return;
    _panelListening.end();
    _buttons->setVisible(true);
    // Removed without disposing, so the same panel can be shown again during this pause.
    removeChild(_credits.get());
    _creditsShown = false;
    _setBackKey(&PauseMenu::_backKeyResume);
    if (touched) _clic();
}

void PauseMenu::_clic() {
    auto& sound = framework::SoundEngine::instance();
    // An unregistered sound is skipped and the action goes on silently.
    if (sound.hasSoundRegistered(SOUND)) sound.playSound(SOUND);
}

void PauseMenu::dispose() {
    // Disposed while still open (its screen went without removing it first): undo the pause anyway.
    if (_state == State::Open) _onRemovedFromStage();
    if (_credits) _credits->dispose();
    engine::Sprite::dispose();
}

}  // namespace app
