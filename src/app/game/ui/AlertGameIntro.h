#pragma once

#include "app/game/ui/AAlert.h"

#include <memory>

namespace engine {
class ParticleSystem;
class TextField;
}  // namespace engine

namespace app {

/// The start of a level: "READY?" grows in a burst of stars and fades, then "GO!" grows in another
/// burst and fades; then INTRO_FINISH (bubbling). About 1.6 s on the game clock.
class AlertGameIntro : public AAlert {
public:
    /// Bubbles; raised when "GO!" has faded.
    static constexpr const char* INTRO_FINISH = "introFinish";
    static constexpr const char* SOUND = "snd_game_begin";
    static constexpr double GROW_DURATION = 0.7;
    static constexpr double FADE_DURATION = 0.2;
    static constexpr double READY_BURST = 0.3;
    static constexpr double GO_BURST = 0.2;

    AlertGameIntro();
    ~AlertGameIntro() override;

    const std::shared_ptr<engine::ParticleSystem>& particles() const { return _particles; }

protected:
    void animateAlert() override;

private:
    void _showGo();

    std::shared_ptr<engine::ParticleSystem> _particles;
};

}  // namespace app
