#pragma once

#include "framework/display/KelvoScreen.h"

#include <memory>

namespace framework {
class ScrollingBG;
}

namespace app {

class ButtonText;
class ScreenResultWord;

/// After a level lost at its first attempts: a swaying "You lose!" over a scrolling red
/// background, then Retry (the same level again) and Leave (the title screen). A touch on
/// the background shows both buttons at once.
class ScreenLose : public framework::KelvoScreen {
public:
    static constexpr const char* BACKGROUND = "red_background";
    static constexpr const char* BUTTON_TEXTURE = "title_btn_mode";
    static constexpr const char* WORD_KEY = "LOSE";
    static constexpr const char* RETRY_KEY = "BT_RETRY";
    static constexpr const char* LEAVE_KEY = "BT_LEAVE";
    static constexpr const char* SOUND = "snd_game_lose";
    static constexpr const char* CLICK_SOUND = "clic";
    static constexpr double RETRY_FADE_DELAY = 1;
    static constexpr double LEAVE_FADE_DELAY = 1.5;
    static constexpr double BUTTON_FADE_DURATION = 0.7;
    static constexpr float BUTTON_GAP = 10;

    ScreenLose();
    ~ScreenLose() override;

    framework::ScrollingBG* background() const { return _background.get(); }
    ButtonText* retryButton() const { return _retry.get(); }
    ButtonText* leaveButton() const { return _leave.get(); }
    ScreenResultWord* word() const { return _word.get(); }
    /// Whether a touch on the background still shows the buttons at once.
    bool listensToBackground() const;

protected:
    void initialize() override;
    void _destroy() override;

private:
    std::shared_ptr<framework::ScrollingBG> _background;
    std::shared_ptr<ButtonText> _retry;
    std::shared_ptr<ButtonText> _leave;
    std::shared_ptr<ScreenResultWord> _word;
    bool _chosen = false;

    void _fadeButtonsIn();
    /// Both buttons fully shown at once; the background no longer heard.
    void _skip();
    void _onRetry();
    void _onLeave();
    /// Only the first choice counts: both buttons stop listening.
    void _choose();
};

}  // namespace app
