#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class TouchEvent;
}

namespace app {

class ScreenTitleIntroButton;

/// The title's buttons: a pulsing Play and, below it, the globe that opens the atlas. A touch counts
/// only when exactly one touch ends on the group; either button then locks the group, fades it out
/// and raises BUTTON_TOUCHED (not bubbling) with the button's name.
class ScreenTitleIntroButtons : public engine::Sprite {
public:
    static constexpr const char* BUTTON_TOUCHED = "ScreenTitleIntroButtons.BUTTON_TOUCHED";
    static constexpr const char* BUTTON_PLAY = "playButton";
    static constexpr const char* PLAY_TEXTURE = "title_btn_play";
    static constexpr const char* BUTTON_ATLAS = "atlasButton";
    static constexpr const char* ATLAS_TEXTURE = "title_btn_atlas";
    static constexpr const char* BUTTON_SOUND = "snd_title_btn";
    static constexpr float PLAY_Y = 90;
    /// The globe's centre, below Play with room for Play's pulse; its label under it.
    static constexpr float ATLAS_Y = 238;
    static constexpr float ATLAS_LABEL_SIZE = 30;
    static constexpr double PULSE_AMPLITUDE = 0.05;
    static constexpr double PULSE_SPEED = 2;
    static constexpr double FADE_OUT_DURATION = 0.5;

    ScreenTitleIntroButtons();
    ~ScreenTitleIntroButtons() override;

    ScreenTitleIntroButton* playButton() const { return _play.get(); }
    ScreenTitleIntroButton* atlasButton() const { return _atlas.get(); }
    const std::string& lastTouched() const { return _lastTouched; }
    /// True once Play was touched: nothing reacts any more.
    bool locked() const { return _locked; }
    /// One frame of the pulse.
    void pulse();

private:
    std::shared_ptr<ScreenTitleIntroButton> _play;
    std::shared_ptr<ScreenTitleIntroButton> _atlas;
    std::vector<std::shared_ptr<ScreenTitleIntroButton>> _buttons;
    std::string _lastTouched;
    double _firstFrameTime = -1;
    bool _locked = false;

    void _onTouch(engine::TouchEvent& e);
    void _onButton(ScreenTitleIntroButton& button);
};

}  // namespace app
