#pragma once

#include "app/game/ui/AAlert.h"

#include <memory>
#include <string>

namespace engine {
class ParticleSystem;
class TextField;
}  // namespace engine

namespace app {

/// The big announcement of the baseball and corrida games: half a second after it reaches the stage,
/// a burst of stars and its text growing to full size (0.8 s, ease-in-out), then fading (0.2 s); then
/// `_onAnimationFinish()`, which subclasses override to raise their own event. It runs on the game
/// clock, not on the minigame's: only the pause menu stops it.
class AAlertBlimboBaseball : public AAlert {
public:
    static constexpr double START_DELAY = 0.5;
    static constexpr double BURST_DURATION = 0.3;
    static constexpr double GROW_DURATION = 0.8;
    static constexpr double FADE_DURATION = 0.2;

    explicit AAlertBlimboBaseball(std::string text);
    ~AAlertBlimboBaseball() override;

    const std::string& text() const { return _text; }
    const std::shared_ptr<engine::ParticleSystem>& particles() const { return _particles; }

protected:
    void animateAlert() override;
    /// The text has faded. The base only writes a log line.
    virtual void _onAnimationFinish();

private:
    std::string _text;
    std::shared_ptr<engine::ParticleSystem> _particles;
    std::shared_ptr<engine::TextField> _tf;

    void _grow();
};

}  // namespace app
