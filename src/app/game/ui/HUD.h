#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace app {

class ButtonRoundPause;

/// What lies over a play: the pause button in the top left corner. The minigames use it as it is;
/// the levels' GameHUD adds the rest. A release on the button plays "clic" and raises
/// Game::PAUSE_GAME (not bubbling) from the HUD.
class HUD : public engine::Sprite {
public:
    static constexpr float PAUSE_X = 20;
    static constexpr float PAUSE_Y = 20;
    static constexpr float PAUSE_ALPHA = 0.75f;
    static constexpr double PAUSE_FADE_DURATION = 0.5;
    static constexpr const char* PAUSE_BUTTON_NAME = "pauseButton";
    static constexpr const char* CLICK_SOUND = "clic";

    HUD();
    ~HUD() override;

    void hidePauseBtn();
    void showPauseBtn();
    ButtonRoundPause& pauseButton() const { return *_pauseBtn; }

protected:
    struct PauseButtonLater {};
    /// For subclasses whose pieces lie below the pause button: they call addPauseButton() once
    /// they have added them.
    explicit HUD(PauseButtonLater);
    void addPauseButton();

private:
    std::shared_ptr<ButtonRoundPause> _pauseBtn;
};

}  // namespace app
