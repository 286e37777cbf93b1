#pragma once

#include "engine/core/Lifetime.h"

namespace engine {
class Host;
}

namespace app {

class Game;

/// `mundora --level N`: the first load ends on the world map instead of the title, and the world map
/// at once asks for level N with CHOOSE_LEVEL, as its Play button does, so the level is entered
/// through the same flow and asset swap. A level the progress record has not unlocked is refused
/// with the game's own "not unlocked yet" line; the run then stops and exits with 2.
class LevelShortcut {
public:
    enum class Outcome {
        Waiting,  ///< start-up, world map, or the game screen's load
        Entered,  ///< the game screen shows, its load over
        Refused   ///< the level is locked or beyond the catalogue
    };
    /// Exit code of a refused level.
    static constexpr int REFUSED_EXIT_CODE = 2;
    /// Seconds a run without a script waits for the game screen.
    static constexpr double HEADLESS_TIMEOUT = 120;

    /// Before `game` starts.
    LevelShortcut(engine::Host& host, Game& game, int level);
    ~LevelShortcut();
    LevelShortcut(const LevelShortcut&) = delete;
    LevelShortcut& operator=(const LevelShortcut&) = delete;

    int level() const { return _level; }
    Outcome outcome() const { return _outcome; }

    /// The run's exit code once the host's run returned `code`: a headless run without a script first
    /// runs on until the level is entered or refused. 2 when refused.
    int finish(int code);

private:
    engine::Host& _host;
    Game& _game;
    int _level;
    Outcome _outcome = Outcome::Waiting;
    bool _asked = false;
    int _task = 0;
    engine::Lifetime _life;

    void _onFrame();
};

}  // namespace app
