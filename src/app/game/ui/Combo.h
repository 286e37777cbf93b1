#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class Image;
class TextField;
}  // namespace engine

namespace app {

/// A star badge with a big text over it: the quiz's combo ("x 3") in the HUD and the "Perfect!"
/// stamp of the end panels. Its pivot is the badge's centre, so it pops in and flies away from there.
class Combo : public engine::Sprite {
public:
    /// Raised when the badge has flown away (fadeOut's end).
    static constexpr const char* FADE_OUT_COMPLETE = "comboFadeOutComplete";
    /// Milliseconds.
    static constexpr int FADE_IN_DURATION = 500;
    static constexpr int FADE_OUT_DURATION = 500;
    static constexpr const char* TEXTURE = "combo";
    static constexpr float TEXT_SIZE = 72;
    static constexpr std::uint32_t TEXT_COLOR = 0xFFEEEE;
    /// How long a badge that leaves by itself stays, in seconds.
    static constexpr double STAY_DURATION = 2;
    /// How far up it flies away.
    static constexpr float FADE_OUT_DISTANCE = 400;

    explicit Combo(const std::string& text);
    ~Combo() override;

    /// Pops in from nothing to its current scale, the height 0.1 s after the width; with
    /// `fadeOutAfterwards` it flies away by itself 2 s later.
    void fadeIn(bool fadeOutAfterwards = false);
    /// Flies 400 units up, then raises FADE_OUT_COMPLETE; with `removeAfterwards` it is then removed
    /// from its parent and disposed. A second call while it flies changes nothing (the first one's
    /// `removeAfterwards` still holds, or is granted by the second).
    void fadeOut(bool removeAfterwards = false);
    bool fadingOut() const { return _fadingOut; }

    engine::TextField& tf() const { return *_tf; }

private:
    std::shared_ptr<engine::Image> _badge;
    std::shared_ptr<engine::TextField> _tf;
    bool _fadingOut = false;
    bool _removeAfterFadeOut = false;
};

}  // namespace app
