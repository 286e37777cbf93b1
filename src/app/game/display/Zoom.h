#pragma once

#include "framework/utils/IPausableElement.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <memory>
#include <optional>

namespace engine {
class DisplayObject;
class Event;
class TouchEvent;
}  // namespace engine

namespace app {

/// Moves and scales one display object (the map): animated zooms to a stage point or a rectangle and
/// back, and the player's pan (one finger) and pinch (two fingers) within limits of scale and position.
/// Every phase is reported by events without payload. The animation is a per-frame approach run on
/// the target's frames (not the game clock), attached only while a zoom runs.
class Zoom : public engine::EventDispatcher, public framework::IPausableElement {
public:
    static constexpr float ZOOM_SPEED_RATIO = 14;
    static constexpr float ZOOM_MIN_POSITION_MOVE = 1.9f;
    static constexpr float ZOOM_MIN_POSITION_GAP = 2;
    static constexpr float ZOOM_MIN_SCALE_MOVE = 0.03f;
    static constexpr float ZOOM_MIN_SCALE_GAP = 0.031f;

    static constexpr const char* ZOOM_IN = "zoomIn";
    static constexpr const char* ZOOM_OUT = "zoomOut";
    static constexpr const char* ZOOM_IN_COMPLETE = "zoomInComplete";
    static constexpr const char* ZOOM_OUT_COMPLETE = "zoomOutComplete";
    static constexpr const char* ZOOM_COMPLETE = "zoomComplete";
    static constexpr const char* FIRST_ZOOM = "firstZoom";

    /// `zooming` values.
    static constexpr int IDLE = 0;
    static constexpr int ZOOMING_IN = 1;
    static constexpr int ZOOMING_OUT = 2;

    /// Listens to the target's touches (held weakly). With `zoomOut` false the target's current scale
    /// becomes the lower limit of every zoom and pinch (`baseScale`).
    explicit Zoom(const std::shared_ptr<engine::DisplayObject>& target, bool zoomOut = true);
    ~Zoom() override;

    /// Animated zoom-in bringing `position` (a stage point; none is (0, 0)) to the stage centre at
    /// `zoomScale`; with a rectangle (stage units) the scale makes it fill the stage along one side and
    /// its centre is the zoom point. Finishes within the call when already there.
    void zoomTo(std::optional<engine::Point> position = {}, std::optional<engine::Rectangle> zoomRect = {});
    /// Animated zoom-out about `position` back to `lastZoomInPositionGlobal`, at `previousScale` (or the
    /// rectangle's scale).
    void zoomOut(std::optional<engine::Point> position = {}, std::optional<engine::Rectangle> zoomRect = {});

    void pause() override;
    void resume() override;

    engine::DisplayObject* target() const { return _target.lock().get(); }
    bool zoomed() const { return _zoomed; }
    /// IDLE, ZOOMING_IN or ZOOMING_OUT.
    int zooming() const { return _zooming; }
    /// The zoom point in target-local units.
    engine::Point zoomPosition() const { return _zoomPosition; }
    bool enabled() const { return _enabled; }
    void setEnabled(bool v) { _enabled = v; }
    float zoomScale() const { return _zoomScale; }
    void setZoomScale(float v) { _zoomScale = v; }
    float defaultZoomScale() const { return _defaultZoomScale; }
    /// Also sets zoomScale.
    void setDefaultZoomScale(float v) { _defaultZoomScale = _zoomScale = v; }
    const std::optional<engine::Rectangle>& zoomRect() const { return _zoomRect; }
    void setZoomRect(std::optional<engine::Rectangle> r) { _zoomRect = r; }
    /// The scale a zoom-out returns to; unset: baseScale.
    std::optional<float> previousScale() const { return _previousScale; }
    void setPreviousScale(std::optional<float> v) { _previousScale = v; }
    /// The stage point a zoom-out brings the zoom point to.
    engine::Point lastZoomInPositionGlobal() const { return _lastZoomInPositionGlobal; }
    void setLastZoomInPositionGlobal(engine::Point p) { _lastZoomInPositionGlobal = p; }
    engine::Point basePosition() const { return _basePosition; }
    std::optional<float> baseScale() const { return _baseScale; }
    bool firstZoom() const { return _firstZoom; }
    float maxScale() const { return _maxScale; }
    void setMaxScale(float v) { _maxScale = v; }
    /// Pan limits in target-local units: the player never uncovers what lies beyond them.
    std::optional<float> minX, minY, maxX, maxY;
    /// Fingers on the target now (0 to 2).
    int fingers() const { return _fingers; }
    /// Whether the per-frame step is attached.
    bool stepping() const { return _stepping; }

    /// One frame of the animation (normally called on the target's frames).
    void step();

private:
    void onTouch(const engine::TouchEvent& e);
    void applyPanLimits(engine::DisplayObject& t);
    void setZoomingFromPinch(int zooming);
    void rectangleScale(const engine::Rectangle& r, float scale);
    /// Moves the pivot without moving anything on screen.
    static void movePivot(engine::DisplayObject& t, engine::Point localPivot);
    void endOfZoomIn();
    void endOfZoomOut();
    void resetPivot();
    void startStep();
    void stopStep();
    static float stageWidth();
    static float stageHeight();

    std::weak_ptr<engine::DisplayObject> _target;
    int _fingers = 0;
    std::optional<float> _baseScale;
    engine::Point _basePosition;
    std::optional<float> _previousScale;
    bool _enabled = true;
    bool _zoomed = false;
    int _zooming = IDLE;
    engine::Point _zoomPosition;
    engine::Point _lastZoomInPositionGlobal;
    std::optional<engine::Rectangle> _zoomRect;
    float _defaultZoomScale = 3;
    float _zoomScale = 3;
    bool _firstZoom = true;
    float _maxScale = 3;
    bool _stepping = false;
    engine::Lifetime _stepListener;  // the target's ENTER_FRAME listener, while stepping
    engine::Lifetime _lifetime;
};

}  // namespace app
