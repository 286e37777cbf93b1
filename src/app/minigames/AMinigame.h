#pragma once

#include "framework/display/KelvoScreen.h"
#include "framework/utils/IPausableElement.h"

#include "engine/display/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace engine {
class AnimationClock;
}

namespace app {

/// Base of the bonus games that follow some levels (baseball, corrida, savanna). A game is a
/// display container with an animation clock of its own: the clock runs on the stage clock while the
/// game is on the stage and not paused, and every tween and delayed call of the game's play goes on
/// it, so that `pause()` freezes the play (the pause menu also stops the game clock, on which the
/// games' big announcements run).
///
/// A game is built by the registry (Minigames), which calls `init()` once: it runs the game's
/// `_init()`, where the game sets its theme and builds its display. The minigame screen calls
/// `start()` once its fade-in is over; the game calls `_dispatchEnd()` once, when it is over, which
/// raises Level::END_LEVEL (not bubbling, no payload). Leaving the stage ends the game for good: the
/// clock stops, the children are disposed and the listeners go.
class AMinigame : public engine::Sprite, public framework::IPausableElement {
public:
    /// Raised (bubbling) by the minigame screen once the game has faded out and gone.
    static constexpr const char* MINIGAME_FADE_OUT_COMPLETE = "MINIGAME_FADE_OUT_COMPLETE";
    /// A game's class name is this prefix followed by its name in the level catalogue.
    static constexpr const char* CLASS_PREFIX = "MiniGame";
    /// Where a game stands (`dump state` `minigame.phase`); a game may add phases of its own between
    /// playing and ending.
    static constexpr const char* PHASE_INTRO = "intro";
    static constexpr const char* PHASE_PLAYING = "playing";
    static constexpr const char* PHASE_ENDING = "ending";
    static constexpr const char* PHASE_ENDED = "ended";
    static constexpr const char* NAME = "minigame";

    ~AMinigame() override;

    /// Runs `_init()`, once.
    void init();
    /// The screen's fade-in is over: creates the achievements of the game's theme. Games call this
    /// first, then start their play.
    virtual void start();

    /// Stops the own clock (games also stop their skeletons and timers).
    void pause() override;
    /// Runs the own clock again while the game is on the stage.
    void resume() override;

    /// The clock of the game's play.
    engine::AnimationClock& clock() const { return *_clock; }
    const std::shared_ptr<engine::AnimationClock>& clockPtr() const { return _clock; }
    /// Whether the own clock runs on the stage clock now.
    bool clockAttached() const { return _attached; }
    bool paused() const { return _paused; }
    /// Set by a game the player lost; read by the screen at the end.
    bool defeat() const { return _defeat; }
    /// True once `_dispatchEnd` has run.
    bool ended() const { return _ended; }
    /// The game's theme ("baseball"), set by its `_init()`.
    const std::string& theme() const { return _theme; }
    /// "intro", "playing", a phase of the game's own, or "ending" once it has ended.
    const std::string& phase() const { return _phase; }
    /// What the pause menu pauses: the game itself.
    framework::KelvoScreen::PausableList pausableElements();

    /// `dump state` `minigame`: {theme, phase, defeat} and the game's own fields.
    nlohmann::json state() const;

    void dispose() override;

protected:
    AMinigame();

    /// Builds the game's display and sets its theme (`_useTheme`).
    virtual void _init() = 0;
    /// The game's own fields of `state()`; none by default.
    virtual void _addState(nlohmann::json& state) const;
    /// What a game runs outside its clock and its children (a wall-clock timer) stops here, once,
    /// when the game leaves the stage or is disposed.
    virtual void _onRelease() {}
    /// Raises END_LEVEL, once.
    void _dispatchEnd();
    /// The game's theme, which also becomes GlobalContent's current theme.
    void _useTheme(const std::string& theme);
    void _setPhase(const std::string& phase);
    void _setDefeat(bool defeat) { _defeat = defeat; }

private:
    std::shared_ptr<engine::AnimationClock> _clock;
    /// The stage clock the own clock runs on, while it does.
    std::weak_ptr<engine::AnimationClock> _parentClock;
    std::string _theme;
    std::string _phase = PHASE_INTRO;
    bool _initialised = false;
    bool _attached = false;
    bool _paused = false;
    bool _defeat = false;
    bool _ended = false;
    bool _released = false;

    void _attach();
    void _detach();
    void _release();
};

}  // namespace app
