#pragma once

#include "app/game/ui/AAlert.h"

#include <memory>
#include <string>

namespace engine {
class ParticleSystem;
class TextField;
}  // namespace engine

namespace app {

/// The big announcement of the savanna game: as soon as it reaches the stage, a burst of stars and
/// its text growing to full size (`_growDuration`, ease-in-out), then fading (`_fadeDuration`,
/// linear); then `_onAnimationFinish()`, which subclasses override to raise their own event. It runs
/// on the game clock, not on the minigame's: only the pause menu stops it.
class AAlertZedidoDavanna : public AAlert {
public:
    static constexpr double ALERT_TWEEN_1_DURATION = 1;
    static constexpr double ALERT_TWEEN_2_DURATION = 0.2;
    static constexpr double BURST_DURATION = 0.3;

    explicit AAlertZedidoDavanna(std::string text);
    ~AAlertZedidoDavanna() override;

    const std::string& text() const { return _text; }
    const std::shared_ptr<engine::ParticleSystem>& particles() const { return _particles; }
    double growDuration() const { return _growDuration; }
    double fadeDuration() const { return _fadeDuration; }

protected:
    void animateAlert() override;
    /// The text has faded. The base only writes a log line.
    virtual void _onAnimationFinish();

    /// A subclass may change both before the alert reaches the stage.
    double _growDuration = ALERT_TWEEN_1_DURATION;
    double _fadeDuration = ALERT_TWEEN_2_DURATION;

private:
    std::string _text;
    std::shared_ptr<engine::ParticleSystem> _particles;
    std::shared_ptr<engine::TextField> _tf;
};

}  // namespace app
