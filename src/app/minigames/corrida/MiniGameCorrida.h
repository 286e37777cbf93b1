#pragma once

#include "app/minigames/AMinigame.h"

#include "engine/core/Lifetime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Event;
class Image;
class TextField;
}  // namespace engine

namespace framework {
class SkeletonClip;
}

namespace app {

class AutoTilingBackground;
class Camera;
class CorridaDistance;
class TutoCorrida;

/// A one-swipe throwing game. The player drags the bull from the left towards the mascot; when the
/// bull reaches it, the mascot is thrown up and to the right as fast as the finger's last rightward
/// stroke went. It flies under gravity and friction while the view follows it over endless ground
/// and sky and a counter shows the distance; a word rates the throw where it lands. One throw per
/// game; the game is never lost.
///
/// The flight advances in fixed steps of 1/60 s of the game's own clock, whatever the display's frame
/// rate, so one stroke always gives the same distance; pausing the game stops the flight in the air.
class MiniGameCorrida : public AMinigame {
public:
    static constexpr const char* THEME = "corrida";

    /// Added to the vertical speed every step.
    static constexpr double GRAVITY = 0.98;
    /// Multiplies the stroke's speed (units per millisecond) into the throw's (units per step).
    static constexpr double BULL_WEIGHT = 90;
    /// The throw's angle in degrees: the vertical speed starts equal to the horizontal one.
    static constexpr double ANGLE = 45;
    /// Both speeds lose this part every step.
    static constexpr double FRICTION = 0.02;
    static constexpr double RESULT_TWEEN_DURATION = 0.75;
    /// One step of the flight, in seconds.
    static constexpr double STEP = 1.0 / 60;

    static constexpr float GROUND_Y = 600;
    static constexpr float MASCOT_X = 800;
    static constexpr float BULL_X = 100;
    static constexpr float BULL_Y = 350;
    static constexpr float BULL_EXIT_X = -100;
    static constexpr double BULL_EXIT_DURATION = 0.5;
    static constexpr float HINT_DX = 120;
    static constexpr float HINT_DY = -80;
    static constexpr float DISTANCE_Y = 50;
    static constexpr double DISTANCE_FADE_DURATION = 0.5;
    /// Ten flight units make a metre; the rating words' thresholds in flight units.
    static constexpr int NOT_BAD_BELOW = 7500;
    static constexpr int GOOD_BELOW = 15000;
    static constexpr int SUPER_BELOW = 20000;

    static constexpr const char* BULL = "bull";
    static constexpr const char* BULL_TEXTURE = "corrida_bull";
    static constexpr const char* SHADOW_TEXTURE = "corrida_shadow";
    static constexpr const char* MOO_SOUND = "moo";
    static constexpr const char* PUNCH_SOUND = "punch";
    static constexpr const char* LAND_SOUND = "land";
    static constexpr const char* WIN_SOUND = "snd_game_win";
    static constexpr const char* THROW_ANIMATION = "throw";
    static constexpr const char* LAND_ANIMATION = "land";
    /// The game's own phases: from the throw to the landing, then until the end.
    static constexpr const char* PHASE_FLYING = "flying";
    static constexpr const char* PHASE_LANDED = "landed";

    MiniGameCorrida();
    ~MiniGameCorrida() override;

    void start() override;
    /// The base's; before the throw the mascot's animation stops too (the flight stops with the clock).
    void pause() override;
    void resume() override;

    /// Throws the mascot with a stroke of `strokeSpeed` units per millisecond (negative counts as 0).
    void throwMascot(double strokeSpeed);
    /// One step of the flight.
    void stepFlight();

    /// The rating key for a landing at `x`: "NOT_BAD", "GOOD", "SUPER" or "GREAT".
    static const char* ratingFor(double x);
    /// The stroke's speed in units per millisecond; a stroke of no measurable time counts as 1 ms.
    static double strokeSpeed(double beginX, double endX, std::int64_t beginMs, std::int64_t endMs);

    bool thrown() const { return _thrown; }
    bool landed() const { return _landed; }
    double speedX() const { return _speedX; }
    double speedY() const { return _speedY; }
    /// The horizontal speed given at the throw, if thrown.
    std::optional<double> throwSpeed() const { return _throwSpeed; }
    /// Flight steps run so far.
    int steps() const { return _steps; }
    /// The rating key once landed, else empty.
    const std::string& rating() const { return _rating; }
    /// Whether the bull hears touches now.
    bool listening() const { return _listening; }

    engine::Image* bull() const { return _bull.get(); }
    engine::Image* shadow() const { return _shadow.get(); }
    framework::SkeletonClip* mascot() const { return _mascot.get(); }
    CorridaDistance* distance() const { return _distance.get(); }
    AutoTilingBackground* background() const { return _background.get(); }
    TutoCorrida* hint() const { return _hint.get(); }
    const Camera& camera() const { return *_camera; }
    engine::TextField* resultWord() const { return _result.get(); }

protected:
    void _init() override;
    void _addState(nlohmann::json& state) const override;

private:
    std::shared_ptr<AutoTilingBackground> _background;
    std::shared_ptr<engine::Image> _shadow;
    std::shared_ptr<framework::SkeletonClip> _mascot;
    std::shared_ptr<engine::Image> _bull;
    std::shared_ptr<TutoCorrida> _hint;
    std::shared_ptr<CorridaDistance> _distance;
    std::shared_ptr<engine::TextField> _result;
    std::unique_ptr<Camera> _camera;
    double _speedX = 0;
    double _speedY = 0;
    std::optional<double> _throwSpeed;
    std::int64_t _beginDate = 0;
    double _beginX = 0;
    std::optional<double> _lastX;
    int _mooId = -1;
    int _steps = 0;
    bool _thrown = false;
    bool _landed = false;
    bool _listening = false;
    std::string _rating;
    engine::Lifetime _touchListening;
    engine::Lifetime _flight;

    void _onTouch(engine::Event& e);
    void _land();
    void _showResult();
};

}  // namespace app
