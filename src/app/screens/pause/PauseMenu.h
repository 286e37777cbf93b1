#pragma once

#include "app/game/IPauseMenu.h"

#include "framework/display/KelvoScreen.h"

#include "engine/core/Lifetime.h"
#include "engine/display/Sprite.h"

#include <functional>
#include <memory>

namespace engine {
class Quad;
}

namespace app {

class ButtonCredits;
class ButtonSound;
class ButtonSpeech;
class ButtonText;
class Credits;

/// The overlay over a level or a minigame while it is paused: a dark shade, Resume, Leave, the sound
/// on/off button and the credits button; the credits panel takes the buttons' place until it is
/// touched. Built for one pause. Reaching the stage pauses the given elements, takes the parent
/// screen's back key and stops the game clock; leaving it undoes all three, once, and disposes the
/// menu's children.
class PauseMenu : public engine::Sprite, public IPauseMenu {
public:
    /// Raised (bubbling) on Resume; the screen answers with RESUME_GAME.
    static constexpr const char* RESUME_FROM_PAUSE_MENU = "RESUME_FROM_PAUSE_MENU";
    static constexpr const char* BUTTON_TEXTURE = "title_btn_mode";
    static constexpr const char* RESUME_KEY = "BT_RESUME";
    static constexpr const char* LEAVE_KEY = "BT_LEAVE";
    static constexpr const char* SOUND = "clic";
    static constexpr float SHADE_ALPHA = 0.8f;
    /// Distance of the round buttons from the stage's edges and from each other.
    static constexpr float MARGIN = 20;
    /// Resume's centre: (H - its height - RESUME_OFFSET) >> 1.
    static constexpr float RESUME_OFFSET = 10;
    /// Leave's centre: (H + its height + LEAVE_OFFSET) >> 1.
    static constexpr float LEAVE_OFFSET = 100;

    PauseMenu();
    ~PauseMenu() override;

    /// Keeps the elements to pause (empty entries are skipped) until the menu reaches the stage.
    void initialize(const framework::KelvoScreen::PausableList& pausedElements,
                    const std::shared_ptr<framework::KelvoScreen>& screen) override;
    /// The sound button shows the engine's mute state.
    void checkSoundMuted() override;

    ButtonSound* soundBtn() const { return _sound.get(); }
    /// The speaking on/off button; null when the build recorded no names.
    ButtonSpeech* speechBtn() const { return _speech.get(); }
    bool creditsShown() const { return _creditsShown; }
    /// Between the arrival on the stage and the departure: the elements are paused.
    bool open() const { return _state == State::Open; }

    void dispose() override;

private:
    enum class State { Built, Open, Closed };

    State _state = State::Built;
    framework::KelvoScreen::PausableList _elements;
    std::weak_ptr<framework::KelvoScreen> _parentScreen;
    std::function<void()> _screenBackHandler;
    bool _detachedClock = false;
    bool _choiceMade = false;
    bool _creditsShown = false;

    std::shared_ptr<engine::Quad> _shade;
    std::shared_ptr<engine::Sprite> _buttons;
    std::shared_ptr<ButtonText> _resume;
    std::shared_ptr<ButtonText> _leave;
    std::shared_ptr<ButtonSound> _sound;
    std::shared_ptr<ButtonSpeech> _speech;  // null when the build has no spoken names
    std::shared_ptr<ButtonCredits> _creditsButton;
    std::shared_ptr<Credits> _credits;

    // One switch per listener group: ending it stops those listeners.
    engine::Lifetime _resumeListening;
    engine::Lifetime _leaveListening;
    engine::Lifetime _creditsListening;
    engine::Lifetime _panelListening;

    void _onAddedToStage();
    void _onRemovedFromStage();
    void _setBackKey(void (PauseMenu::*action)());
    void _backKeyResume();
    void _backKeyCloseCredits();
    void _resumeGame(bool touched);
    void _leaveGame();
    void _showCredits();
    void _closeCredits(bool touched);
    static void _clic();
};

}  // namespace app
