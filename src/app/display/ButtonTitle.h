#pragma once

#include "framework/display/KelvoButton.h"

#include <string>

namespace app {

/// The big pill button (win screen, validate, the world map's play): a white
/// label in the title font, and a fade-in that lets a column of them appear one
/// after the other.
class ButtonTitle : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE = "title_btn_mode";
    static constexpr float DEFAULT_TEXT_SIZE = 40;
    static constexpr double FADE_IN_DURATION = 0.5;
    static constexpr double FADE_IN_STAGGER = 0.1;

    explicit ButtonTitle(const std::string& text, float textSize = DEFAULT_TEXT_SIZE);
    ~ButtonTitle() override;

    /// A free number for the owner (its place in a column).
    int index = 0;

    /// False until the first fadeIn.
    bool clickable() const { return _clickable; }
    void setClickable(bool clickable) { _clickable = clickable; }

    /// Sets clickable, then fades from transparent to opaque in FADE_IN_DURATION
    /// after `index` x FADE_IN_STAGGER seconds, on the game clock.
    void fadeIn(int index);
    /// This button stays: it does not fade out.
    void fadeOut() override {}

private:
    bool _clickable = false;
};

}  // namespace app
