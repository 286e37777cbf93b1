#pragma once

#include "app/minigames/AMinigame.h"

#include "engine/core/Lifetime.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Event;
class Image;
class Tween;
}  // namespace engine

namespace framework {
class SkeletonClip;
}

namespace app {

class AlertBlimboPitch;
class TutoIndication;

/// A one-tap timing game. The mascot pitches a ball across the field towards a target; a tap
/// anywhere while the ball is over the target swings the bat in from the right. A hit over the
/// target's centre sends the ball back onto the mascot, who spins away off the screen; a hit near its
/// edge sends the ball off the top-left corner. Either hit ends the game; a player who misses gets
/// three pitches in all. The game is never lost.
///
/// Its play runs on the minigame's own clock; the pitch announcements and the tutorial's bubble run
/// on the game clock.
class MiniGameBaseball : public AMinigame {
public:
    static constexpr const char* THEME = "baseball";
    /// The tutorial's name among the finished tutorials.
    static constexpr const char* TUTO_NAME = "MiniGameBaseball";
    static constexpr const char* TUTO_KEY = "MINIGAME_BASEBALL_TUTO";

    /// Milliseconds from `start()` to the bat and the target coming in.
    static constexpr int START_DELAY = 500;
    /// Milliseconds from the end of a pitch's announcement to the throw.
    static constexpr int DELAY_BEFORE_PITCH = 1850;
    /// Milliseconds of each half of the target's pulse on a hit.
    static constexpr int TARGET_TWEEN_DURATION = 90;
    /// Ball states: away from the target, over it, over its centre.
    static constexpr const char* OUT = "OUT";
    static constexpr const char* ON = "ON";
    static constexpr const char* MIDDLE = "MIDDLE";
    static constexpr int PITCHES = 3;

    static constexpr float MASCOT_X = 280;
    static constexpr float MASCOT_Y = 542;
    /// The ball starts at the mascot's pitching hand.
    static constexpr float BALL_OFFSET_X = 130;
    static constexpr float BALL_OFFSET_Y = -55;
    static constexpr float BALL_START_SCALE = 0.5f;
    static constexpr float BAT_X_RATIO = 0.75f;
    static constexpr float BAT_Y = 50;
    static constexpr float SWING_DEGREES = -20;
    static constexpr float TARGET_X_RATIO = 0.75f;
    static constexpr float TARGET_Y_RATIO = 0.6f;
    static constexpr double BAT_ENTRY_DELAY = 0.5;
    static constexpr double BAT_ENTRY_DURATION = 1;
    static constexpr double TARGET_FADE_DURATION = 0.5;
    /// The throw: a linear flight of 1 s to (1.2 W, H >> 1) while the ball grows to scale 1.
    static constexpr double FLIGHT_DURATION = 1;
    static constexpr float FLIGHT_END_X_RATIO = 1.2f;
    /// Over the centre: within this part of the target's width on either side of its centre.
    static constexpr float MIDDLE_RATIO = 0.3f;
    static constexpr double SWING_DURATION = 0.1;
    static constexpr float CENTRE_SWING_OFFSET = 100;
    static constexpr float EDGE_SWING_OFFSET = 100;
    static constexpr float MISS_SWING_OFFSET = 200;
    /// A centre hit: the ball back onto the mascot, then dropping below it; the mascot spinning away.
    static constexpr double RETURN_DURATION = 0.2;
    static constexpr double DROP_DURATION = 1;
    static constexpr float DROP = 100;
    static constexpr double SPIN_DELAY = 0.2;
    static constexpr double SPIN_DURATION = 0.5;
    static constexpr float SPIN_DEGREES = 1080;
    static constexpr float SPIN_END_X = -200;
    /// An edge hit: the ball off the top-left corner.
    static constexpr double EDGE_DELAY = 0.05;
    static constexpr double EDGE_DURATION = 0.5;
    static constexpr float TARGET_PULSE_SCALE = 1.03f;
    /// The tutorial's bubble shows this long, then fades.
    static constexpr double TUTO_DURATION = 4;
    static constexpr double TUTO_FADE_DURATION = 0.5;

    static constexpr const char* BACKGROUND = "background_baseball";
    static constexpr const char* BAT_TEXTURE = "baseball_bat";
    static constexpr const char* TARGET_TEXTURE = "baseball_target";
    static constexpr const char* BALL_TEXTURE = "baseball_ball";
    static constexpr const char* THROW_ANIMATION = "throw";
    static constexpr const char* ORGAN_SOUND = "organ";
    static constexpr const char* BAT_SOUND = "bat";
    static constexpr const char* CROWD_SOUND = "crowd";
    static constexpr const char* PUNCH_SOUND = "punch";
    /// The game's own phase, from a hit to the end of its animation.
    static constexpr const char* PHASE_HIT = "hit";
    /// What a hit gave (`dump state` `minigame.hit` and `ballOnTarget`).
    static constexpr const char* CENTRE_HIT = "centre";
    static constexpr const char* EDGE_HIT = "edge";

    MiniGameBaseball();
    ~MiniGameBaseball() override;

    void start() override;
    /// The base's, and the mascot's animation stops while it plays.
    void pause() override;
    /// The base's, and the mascot's animation plays again unless it has completed.
    void resume() override;

    /// The ball state of the flight's last update: OUT, ON or MIDDLE.
    const std::string& ballState() const { return _ballState; }
    /// The pitches over (thrown and not hit), from 0.
    int pitchCount() const { return _pitchCount; }
    /// True from a throw to the first touch that begins: a touch now swings the bat.
    bool listening() const { return _listening; }
    /// What a tap now would give: "centre", "edge", or nothing.
    std::optional<std::string> ballOnTarget() const;
    /// The hit that ended the game ("centre" or "edge"), empty before a hit or without one.
    const std::string& hit() const { return _hit; }
    /// True while the ball flies across.
    bool inFlight() const { return _flight != nullptr; }

    /// The ball state for a ball at `ballX` as wide as `ballWidth` against a target at `targetX` as
    /// wide as `targetWidth` (widths as displayed; boundaries count as outside).
    static const char* zoneOf(float ballX, float ballWidth, float targetX, float targetWidth);

    framework::SkeletonClip* mascot() const { return _mascot.get(); }
    engine::Image* bat() const { return _bat.get(); }
    engine::Image* target() const { return _target.get(); }
    engine::Image* ball() const { return _ball.get(); }
    /// The tutorial's bubble while shown, or null.
    TutoIndication* tutoIndication() const { return _tuto.get(); }
    /// Where the ball is thrown from.
    float ballStartX() const;
    float ballStartY() const;

protected:
    void _init() override;
    void _addState(nlohmann::json& state) const override;

private:
    std::shared_ptr<engine::Image> _background;
    std::shared_ptr<framework::SkeletonClip> _mascot;
    std::shared_ptr<engine::Image> _bat;
    std::shared_ptr<engine::Image> _target;
    std::shared_ptr<engine::Image> _ball;
    std::shared_ptr<AlertBlimboPitch> _alert;
    std::shared_ptr<TutoIndication> _tuto;
    std::shared_ptr<engine::Tween> _flight;
    std::string _ballState = OUT;
    std::string _hit;
    int _pitchCount = 0;
    bool _listening = false;
    bool _tutoShown = false;
    /// The announcement ended while the game was paused: the pitch starts at the resume.
    bool _pitchWaiting = false;
    engine::Lifetime _touchListening;

    void _bringIn();
    void _showTuto();
    void _announce();
    void _onAnnounced();
    void _pitch();
    void _throw();
    void _updateBallState();
    void _listen();
    void _onTouch(engine::Event& e);
    void _hitCentre();
    void _hitEdge();
    void _miss();
    void _pulseTarget();
    void _stopFlight();
    void _onPitchEnd();
    void _end();
};

}  // namespace app
