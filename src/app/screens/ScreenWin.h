#pragma once

#include "framework/display/KelvoScreen.h"

#include <memory>

namespace engine {
class ParticleSystem;
class Timer;
}  // namespace engine

namespace framework {
class ScrollingBG;
}

namespace app {

class ButtonTitle;
class ScreenResultWord;

/// The end of the campaign: a swaying "You win!" over a scrolling blue sky, bursts of
/// stars at random places every second, and a button back to the title screen.
class ScreenWin : public framework::KelvoScreen {
public:
    static constexpr const char* BACKGROUND = "blue_background";
    static constexpr const char* WORD_KEY = "WIN";
    static constexpr const char* BUTTON_KEY = "BT_REPLAY";
    static constexpr const char* SOUND = "snd_game_win_all";
    static constexpr const char* CLICK_SOUND = "clic";
    static constexpr const char* ACHIEVEMENT_PROPERTY = "mode_finished";
    static constexpr double STARS_INTERVAL_MS = 1000;
    static constexpr double STARS_BURST = 0.3;
    static constexpr double BUTTON_FADE_DELAY = 1.5;
    static constexpr double BUTTON_FADE_DURATION = 0.7;
    static constexpr float BUTTON_GAP = 10;

    ScreenWin();
    ~ScreenWin() override;

    framework::ScrollingBG* background() const { return _background.get(); }
    ButtonTitle* button() const { return _button.get(); }
    ScreenResultWord* word() const { return _word.get(); }
    engine::ParticleSystem* stars() const { return _stars.get(); }
    engine::Timer* timer() const { return _timer.get(); }

protected:
    void initialize() override;
    void _destroy() override;

private:
    std::shared_ptr<framework::ScrollingBG> _background;
    std::shared_ptr<ButtonTitle> _button;
    std::shared_ptr<ScreenResultWord> _word;
    std::shared_ptr<engine::ParticleSystem> _stars;
    std::shared_ptr<engine::Timer> _timer;
    bool _left = false;

    void _burst();
    void _leave();
};

}  // namespace app
