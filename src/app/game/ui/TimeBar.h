#pragma once

#include "framework/utils/IPausableElement.h"

#include "engine/core/Point.h"
#include "engine/display/Sprite.h"

#include <memory>
#include <vector>

namespace engine {
class Event;
class Image;
}  // namespace engine

namespace app {

/// The time limit of a timed level, hanging from ropes at the top of the screen: a green bar that
/// shrinks from the right and a clock whose hand turns. It counts on the frames of the display
/// tree, not on the game clock, so only its own pause freezes it.
///
/// Idle until `init` gives it a time, counting after `start`, paused by `pause` (or by switching it
/// off), and in the end either run out (`timeUp`, TIME_ELAPSED raised once) or switched off.
class TimeBar : public engine::Sprite, public framework::IPausableElement {
public:
    /// Raised on the frame that brings the time left from above TIME_MIN_STEP to it or below.
    static constexpr const char* TIME_ALMOST_ELAPSED = "timeAlmostElapsed";
    /// Raised once, on the frame that brings the time left to 0.
    static constexpr const char* TIME_ELAPSED = "timeElapsed";
    /// Milliseconds left at which the hurry-up warning fires.
    static constexpr int TIME_MIN_STEP = 15000;

    static constexpr const char* ROPES_TEXTURE = "ropes";
    static constexpr const char* EMPTY_TEXTURE = "timebar_empty";
    static constexpr const char* FULL_TEXTURE = "timebar_full";
    static constexpr const char* HAND_TEXTURE = "timebar_hand";
    /// The shake: this many moves of MOVE seconds, each up to SHAKE_AMPLITUDE away on each axis.
    static constexpr int SHAKE_MOVES = 21;
    static constexpr double SHAKE_MOVE_DURATION = 0.02;
    static constexpr float SHAKE_AMPLITUDE = 5;

    TimeBar();
    ~TimeBar() override;

    /// Builds the pictures and sets the time limit and the time left to `requestedTime` milliseconds.
    void init(int requestedTime);
    /// Switches the bar on and starts counting (a second start adds nothing); a non-zero
    /// `requestedTime` replaces the limit and resets the time left to it. A bar without a time
    /// limit is switched on but does not count.
    void start(int requestedTime = 0);
    /// Stops counting.
    void pause() override;
    /// Counts again, when the bar has a time limit, is switched on and its time is not up.
    void resume() override;
    /// Shakes the bar around where it stands now, on the game clock (the hurry-up warning).
    void shake();
    /// Ends a shake at once, the bar back where the shake found it.
    void stopShake();

    bool enabled() const { return _enabled; }
    /// Switching the bar off also pauses it.
    void setEnabled(bool enabled);
    bool timeUp() const { return _timeUp; }
    int requestedTime() const { return _requestedTime; }
    int millisecondsToGo() const { return _millisecondsToGo; }
    /// True while it counts.
    bool running() const { return _counting; }
    bool shaking() const { return _shaking; }
    /// The part of the bar shown, 1 when full.
    float ratio() const;

private:
    void _build();
    void _onEnterFrame(engine::Event& e);
    void _showRatio(float ratio);
    void _shakeTo(float progress);

    std::shared_ptr<engine::Image> _ropes;
    std::shared_ptr<engine::Sprite> _group;
    std::shared_ptr<engine::Image> _full;
    std::shared_ptr<engine::Image> _hand;
    int _requestedTime = 0;
    int _millisecondsToGo = 0;
    /// The fraction of a millisecond the whole count has not yet taken off.
    double _carry = 0;
    bool _timeUp = false;
    bool _enabled = false;
    bool _counting = false;
    bool _shaking = false;
    engine::Point _shakeOrigin;
    std::vector<engine::Point> _shakeTargets;
    float _shakeProgress = 0;
};

}  // namespace app
