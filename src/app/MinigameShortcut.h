#pragma once

#include "engine/core/Lifetime.h"

#include <string>

namespace engine {
class Host;
}

namespace app {

class Game;

/// `mundora --minigame NAME`: the first load ends on the minigame screen playing that minigame (its
/// catalogue name, "Baseball", in any case), with the screen's own asset lists; the title is never
/// shown. The run is as after a level (the mode is the game's), and the minigame's end leads to the
/// world map as in the campaign. A name no minigame answers is refused with one log line; the run then
/// stops and exits with 2.
class MinigameShortcut {
public:
    enum class Outcome {
        Waiting,  ///< start-up, or the minigame screen's load
        Entered,  ///< the minigame screen shows, its load over
        Refused   ///< no minigame of that name
    };
    static constexpr int REFUSED_EXIT_CODE = 2;
    /// Seconds a run without a script waits for the minigame screen.
    static constexpr double HEADLESS_TIMEOUT = 120;

    /// Before `game` starts.
    MinigameShortcut(engine::Host& host, Game& game, const std::string& name);
    ~MinigameShortcut();
    MinigameShortcut(const MinigameShortcut&) = delete;
    MinigameShortcut& operator=(const MinigameShortcut&) = delete;

    /// The registered name the option chose ("Baseball"), empty when refused.
    const std::string& name() const { return _name; }
    Outcome outcome() const { return _outcome; }

    /// The run's exit code once the host's run returned `code`: a headless run without a script first
    /// runs on until the minigame screen shows. 2 when refused.
    int finish(int code);

private:
    engine::Host& _host;
    Game& _game;
    std::string _name;
    Outcome _outcome = Outcome::Waiting;
    int _task = 0;
    engine::Lifetime _life;

    void _onFrame();
};

}  // namespace app
