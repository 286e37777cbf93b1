#pragma once

#include "framework/display/KelvoScreen.h"

#include "engine/core/Lifetime.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Event;
class Quad;
}  // namespace engine

namespace app {

class AMinigame;
class HUD;

/// The screen of the bonus game that follows a level whose record names one (`minigame`): the game
/// of that name, the plain HUD (its pause button) on top. It fades in from black (1 s, game clock)
/// and then starts the game. When the game is over (its END_LEVEL) the screen counts it for the
/// minigame achievements unless it was lost, waits 1 s, fades to black (0.75 s), lets the game go,
/// raises MINIGAME_FADE_OUT_COMPLETE and then FINISH_MINIGAME: the campaign goes on at the world map.
///
/// The HUD's pause button, the back key and the application going to the background raise
/// PAUSE_GAME with the pausable list (the game alone); never while a menu is open. Leaving through
/// the pause menu goes to the world map without FINISH_MINIGAME and without counting the game. A
/// name that no minigame answers is logged and the player goes straight on to the world map.
class ScreenMinigame : public framework::KelvoScreen {
public:
    static constexpr double FADE_IN_DURATION = 1;
    static constexpr double END_DELAY = 1;
    static constexpr double FADE_OUT_DURATION = 0.75;
    /// The black rectangle of the fades.
    static constexpr const char* FADE_NAME = "screenFade";
    /// Its key in `dump state`: the game's {theme, phase, defeat, ...}, or null.
    static constexpr const char* STATE_KEY = "minigame";
    /// The achievement counter a finished game adds to, and the tag it is reset by.
    static constexpr const char* FINISHED_PROPERTY = "minigame_finished";
    static constexpr const char* MINIGAME_TAG = "minigame";

    ScreenMinigame();
    ~ScreenMinigame() override;

    /// The minigame screen alive now, or null.
    static ScreenMinigame* current();
    /// The next minigame screen plays the minigame of this name instead of the one the finished level
    /// names (`mundora --minigame`); once. Empty forgets it.
    static void playNext(const std::string& name);
    /// The name `playNext` left for the next screen, if any.
    static std::optional<std::string> nextRequested();

    /// The running game, or null (before its screen is built, once it has faded out, or when no
    /// minigame answered the name).
    AMinigame* minigame() const { return _minigame.get(); }
    HUD* hud() const { return _hud.get(); }
    /// The catalogue name of the game shown ("Baseball"), empty when none.
    const std::string& minigameName() const { return _name; }
    /// True when no minigame answered the name: nothing was built.
    bool refused() const { return _refused; }
    /// True while the pause menu this screen asked for is open.
    bool pausing() const { return _paused; }

    /// What `dump state` reports under `minigame`: the game's state with the screen's phase
    /// ("ending" once the game is over, "ended" once it has faded out), or null.
    nlohmann::json state() const;
    /// Registers the `minigame` part of `dump state` on the run's host.
    static void installState();

    /// The application goes to the background: the game pauses unless it is paused already.
    void deactivate() override;
    void activate() override {}

protected:
    void initialize() override;
    void _destroy() override;

private:
    std::shared_ptr<AMinigame> _minigame;
    std::shared_ptr<HUD> _hud;
    std::shared_ptr<engine::Quad> _fade;
    std::string _name;
    /// The game's last state, kept once it has gone.
    std::unique_ptr<nlohmann::json> _lastState;
    bool _refused = false;
    /// The name came from `playNext`, not from the catalogue.
    bool _requested = false;
    bool _over = false;
    bool _fadedOut = false;
    bool _leaving = false;
    bool _paused = false;
    bool _pausing = false;

    engine::Lifetime _endListening;
    engine::Lifetime _hudPauseListening;
    engine::Lifetime _menuListening;
    engine::Lifetime _fadeOutListening;

    std::string _chooseName() const;
    /// Logs why nothing is built (`error`: what the constructor threw; empty: no such minigame).
    void _refuse(const std::string& error);
    void _onFadeInComplete();
    void _onEnd();
    void _fadeOut();
    void _onFadeOutComplete();
    void _pause();
    void _resume();
    void _onLeave();
    void _listenToHudPause();
    std::shared_ptr<engine::Quad> _makeFade(float alpha);
};

}  // namespace app
