#pragma once

#include "engine/ui/Button.h"

#include <memory>
#include <string>

namespace engine {
class AnimationClock;
class Texture;
}  // namespace engine

namespace framework {

/// The maker's button: a display framework button on a given texture (up state,
/// optional down state) with an optional label, which can centre its pivot and
/// fade itself away.
class KelvoButton : public engine::Button {
public:
    static constexpr double FADE_OUT_DURATION = 0.5;

    explicit KelvoButton(std::shared_ptr<engine::Texture> upState, std::string text = "",
                         std::shared_ptr<engine::Texture> downState = nullptr);
    ~KelvoButton() override;

    /// Pivot at (width >> 1, height >> 1): position and scale refer to the centre.
    void centerPivot();
    /// Fades to transparent in FADE_OUT_DURATION on fadeClock(), then removes the
    /// button from its parent and disposes it. A second call changes nothing.
    virtual void fadeOut();

protected:
    /// The clock fadeOut runs on: the game clock.
    virtual engine::AnimationClock& fadeClock();

private:
    bool _fadingOut = false;
};

}  // namespace framework
