#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/DeferredActions.h"
#include "engine/core/Redraw.h"
#include "engine/display/DisplayObjectContainer.h"

namespace engine {

class AnimationClock;
class NativeLayer;

/// The root of the display tree: a logical size in stage units (may be non-integer, e.g. 1363.2 x 768)
/// shown on a viewport in device pixels. The viewport keeps the stage's aspect: on an output of
/// another shape the stage is fitted inside it (showAll) and the room left over is painted in the
/// letterbox colour; nothing of the stage is drawn there. Owns the stage clock, advanced every frame, and the frame's
/// safe point: the actions deferred to it run before the clock, after input, timers and frame tasks.
class Stage : public DisplayObjectContainer {
public:
    Stage(float width, float height, std::uint32_t color = 0x000000);
    ~Stage() override;

    float stageWidth() const { return _stageWidth; }
    float stageHeight() const { return _stageHeight; }
    /// Changes the logical size and dispatches Event::RESIZE on the stage.
    void setStageSize(float width, float height);
    /// Where the stage is drawn, in device pixels.
    const Rectangle& viewport() const { return _viewport; }
    /// Moves the stage on the output; each native layer hears the change (its device placements
    /// follow the stage).
    void setViewport(const Rectangle& viewport);
    /// Fits the stage into an output of that many device pixels (showAll) and makes it the viewport.
    void fitViewport(float outputWidth, float outputHeight);
    /// The largest rectangle of the stage's aspect inside the output, centred, on whole pixels: the
    /// stage fills the height where the output is wider, the width where it is narrower.
    static Rectangle showAll(float stageWidth, float stageHeight, float outputWidth, float outputHeight);
    /// The colour of the bars beside or above and below the viewport (0xRRGGBB).
    std::uint32_t letterboxColor() const { return _letterboxColor; }
    void setLetterboxColor(std::uint32_t color) {
        _letterboxColor = color;
        Redraw::request();
    }
    /// Device pixels per stage unit (horizontally).
    float contentScaleFactor() const;
    std::uint32_t color() const { return _color; }
    void setColor(std::uint32_t color) { change(_color, color); }

    /// The stage clock: every tween, delayed call and child clock of the game hangs off it.
    AnimationClock& clock() { return *_clock; }
    const std::shared_ptr<AnimationClock>& clockPtr() const { return _clock; }

    /// One frame of logic: runs the deferred actions (the safe point), advances the clock, then
    /// broadcasts ENTER_FRAME.
    void advanceTime(double seconds);
    /// Runs `action` at the next safe point unless `owner` is gone by then: how whatever changes the
    /// tree under running code (a screen switch asked from a tween, a listener or a touch) waits until
    /// no dispatch, tween or touch is under way. Deferred while the safe point runs: the next frame's.
    void defer(std::function<void()> action, LifetimeToken owner) {
        _deferred.defer(std::move(action), std::move(owner));
    }
    /// Deferred actions still to run.
    int deferredCount() const { return _deferred.pending(); }
    /// Sends an EnterFrameEvent to each object on the stage that listens to it (a snapshot is taken
    /// first, so objects added meanwhile wait for the next frame).
    void broadcastEnterFrame(double seconds);

    /// Stage point <-> device pixel.
    Point stageToDevice(Point p) const;
    Point deviceToStage(Point p) const;

    /// The stage answers a hit test itself where no child does (so touches always have a target).
    DisplayObject* hitTest(Point localPoint) override;
    Rectangle getBounds(const DisplayObject* targetSpace) const override;

    void addNativeLayer(std::shared_ptr<NativeLayer> layer);
    void removeNativeLayer(const NativeLayer* layer);
    const std::vector<std::shared_ptr<NativeLayer>>& nativeLayers() const { return _nativeLayers; }

private:
    float _stageWidth, _stageHeight;
    std::uint32_t _color;
    std::uint32_t _letterboxColor = 0x000000;
    Rectangle _viewport;
    std::shared_ptr<AnimationClock> _clock;
    std::vector<std::shared_ptr<NativeLayer>> _nativeLayers;
    DeferredActions _deferred;
};

}  // namespace engine
