#pragma once

#include "framework/utils/IPausableElement.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class DisplayObject;
class Event;
struct Touch;
}  // namespace engine

namespace framework {

/// Lets one display object be dragged with one finger and reports, with DragEvents, when it starts and
/// stops overlapping a list of targets and which target it is dropped on.
///
/// A drag begins when a touch begins on the object (hover touches never begin one) and follows that
/// finger only: other fingers are ignored until it lifts. The object moves by the finger's movement
/// expressed in its parent's space. Overlaps are tested on bounds: the hit area (or the object's own
/// bounds) against each target's bounds, both in the object's space.
///
/// Lifetime: the handler holds the dragged object and its targets weakly and listens to the object's
/// touches for as long as both live; a target that goes away is simply forgotten. Destroying the handler
/// in the middle of a drag raises nothing.
class DragHandler : public IPausableElement {
public:
    using DisplayObjectPtr = std::shared_ptr<engine::DisplayObject>;
    using DisplayObjectList = std::vector<DisplayObjectPtr>;

    /// Starts listening to the touches of `dragged` at once; enabled.
    explicit DragHandler(const DisplayObjectPtr& dragged, const DisplayObjectList& targets = {});
    ~DragHandler() override;
    DragHandler(const DragHandler&) = delete;
    DragHandler& operator=(const DragHandler&) = delete;

    /// The dragged object (null once it is gone).
    engine::DisplayObject* dragged() const;

    /// True at creation. While false, touches are ignored; disabling during a drag ends it (endDrag).
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    /// True between the start and the end of a drag.
    bool isDragged() const { return _isDragged; }

    /// The targets still alive, in order.
    DisplayObjectList targets() const;
    /// Replaces the targets and empties collidingTargets (without raising anything).
    void setTargets(const DisplayObjectList& targets);
    /// Appends targets (null entries and targets already listed are skipped).
    void addTargets(const DisplayObjectList& targets);
    void addTarget(const DisplayObjectPtr& target);
    /// Takes a target out of the list; false when it was not there. A target taken out during a drag
    /// is exited at the next move and never dropped on.
    bool removeTarget(const engine::DisplayObject* target);
    /// The targets overlapped now, in the order in which they were entered.
    DisplayObjectList collidingTargets() const;

    /// Where the object was when the last drag began; the drop position once it ended.
    engine::Point originalPosition() const { return _originalPosition; }
    /// The area tested against the targets, in the dragged object's own units; none: its bounds.
    const std::optional<engine::Rectangle>& hitArea() const { return _hitArea; }
    void setHitArea(std::optional<engine::Rectangle> area) { _hitArea = area; }

    /// Ends the drag in progress as if the finger had been lifted where the object is now: DRAG_END on
    /// the object, then DROP_ON on the first overlapped target and DROP_EXIT on the others. Nothing when
    /// no drag is in progress.
    void endDrag();

    /// Ends a drag in progress (endDrag) and ignores touches until resume: a finger that stays down
    /// through the pause drags nothing afterwards.
    void pause() override;
    void resume() override;
    bool paused() const { return _paused; }

private:
    using WeakList = std::vector<std::weak_ptr<engine::DisplayObject>>;

    void onTouch(engine::Event& event);
    void startDrag(const engine::Touch& touch);
    void moveDrag(const engine::Touch& touch);
    void testCollisions();
    bool listed(const engine::DisplayObject* target) const;
    static DisplayObjectList alive(const WeakList& list);

    std::weak_ptr<engine::DisplayObject> _dragged;
    WeakList _targets;
    WeakList _colliding;
    std::optional<engine::Rectangle> _hitArea;
    engine::Point _originalPosition;
    bool _enabled = true;
    bool _isDragged = false;
    bool _paused = false;
    int _touchId = 0;
    /// The finger's last stage position taken into account.
    engine::Point _lastTouch;
    engine::Lifetime _lifetime;
};

}  // namespace framework
