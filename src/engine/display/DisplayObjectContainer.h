#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace engine {

/// A display object with children, drawn in order (the last on top). Owns its children.
/// Adding and removing during a dispatch, a render or a clock advance is safe.
class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer() = default;
    ~DisplayObjectContainer() override;

    /// Adds (or moves to the top) a child; removes it from its former parent. Returns the child.
    DisplayObject* addChild(std::shared_ptr<DisplayObject> child);
    DisplayObject* addChildAt(std::shared_ptr<DisplayObject> child, int index);
    /// Removes a child (no-op when not a child); disposes it when asked.
    void removeChild(DisplayObject* child, bool dispose = false);
    void removeChild(const std::shared_ptr<DisplayObject>& child, bool dispose = false) {
        removeChild(child.get(), dispose);
    }
    void removeChildAt(int index, bool dispose = false);
    /// Removes children in [begin, end) (end -1: to the last).
    void removeChildren(int begin = 0, int end = -1, bool dispose = false);
    void removeChildren(bool dispose) { removeChildren(0, -1, dispose); }

    int numChildren() const { return static_cast<int>(_children.size()); }
    DisplayObject* getChildAt(int index) const;
    std::shared_ptr<DisplayObject> childPtrAt(int index) const;
    DisplayObject* getChildByName(const std::string& name) const;
    int getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int index);
    void swapChildren(DisplayObject* a, DisplayObject* b);
    void sortChildren(const std::function<bool(const DisplayObject&, const DisplayObject&)>& less);
    /// True for the object itself or any descendant.
    bool contains(const DisplayObject* object) const;
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return _children; }

    /// Clips the children to a rectangle in this container's units (a mask for a bar's fill, a list,
    /// a panel): nothing of them is drawn outside it, touches outside it miss them, and the bounds
    /// stop at it. Clips of nested containers intersect. Under a rotation the clip drawn is the
    /// rectangle's axis-aligned bounding box on screen. nullopt (the default): no clip.
    void setClipRect(std::optional<Rectangle> clip) {
        _clipRect = clip;
        Redraw::request();
    }
    const std::optional<Rectangle>& clipRect() const { return _clipRect; }

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(Point localPoint) override;
    void render(RenderSupport& support) override;
    void dispose() override;

    /// Dispatches an event on this object and every descendant (ADDED_TO_STAGE and friends).
    void broadcastEvent(Event& event);

private:
    /// The union of the children's bounds (there is at least one).
    Rectangle childrenBounds(const DisplayObject* targetSpace) const;

    std::vector<std::shared_ptr<DisplayObject>> _children;
    std::optional<Rectangle> _clipRect;
};

}  // namespace engine
