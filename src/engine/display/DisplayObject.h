#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/animation/ITweenable.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Matrix.h"
#include "engine/core/Redraw.h"
#include "engine/render/BlendMode.h"

namespace engine {

class DisplayObjectContainer;
class FragmentFilter;
class RenderSupport;
class Stage;

/// Base of everything on the display tree. Owned by its parent through std::shared_ptr (always create
/// with std::make_shared); the parent pointer is a plain back pointer cleared on removal.
/// Transform order: pivot, scale, rotation (radians, clockwise), then position.
class DisplayObject : public EventDispatcher, public ITweenable {
public:
    DisplayObject();
    ~DisplayObject() override;

    float x() const { return _x; }
    float y() const { return _y; }
    void setX(float v) { change(_x, v); }
    void setY(float v) { change(_y, v); }
    void setPosition(float x, float y) {
        change(_x, x);
        change(_y, y);
    }
    float pivotX() const { return _pivotX; }
    float pivotY() const { return _pivotY; }
    void setPivotX(float v) { change(_pivotX, v); }
    void setPivotY(float v) { change(_pivotY, v); }
    float scaleX() const { return _scaleX; }
    float scaleY() const { return _scaleY; }
    void setScaleX(float v) { change(_scaleX, v); }
    void setScaleY(float v) { change(_scaleY, v); }
    void setScale(float v) {
        change(_scaleX, v);
        change(_scaleY, v);
    }
    /// Radians.
    float rotation() const { return _rotation; }
    void setRotation(float radians);
    float alpha() const { return _alpha; }
    void setAlpha(float v) { change(_alpha, v < 0 ? 0 : (v > 1 ? 1 : v)); }
    bool visible() const { return _visible; }
    void setVisible(bool v) { change(_visible, v); }
    /// Untouchable objects (and their children) are skipped by hit tests.
    bool touchable() const { return _touchable; }
    void setTouchable(bool v) { _touchable = v; }
    const std::string& name() const { return _name; }
    void setName(std::string n) { _name = std::move(n); }
    BlendMode blendMode() const { return _blendMode; }
    void setBlendMode(BlendMode m) { change(_blendMode, m); }

    /// Size of the bounds in the parent's space; setting it changes the scale.
    float width() const;
    float height() const;
    void setWidth(float w);
    void setHeight(float h);

    DisplayObjectContainer* parent() const { return _parent; }
    /// The top of the tree this object is in.
    DisplayObject* root();
    /// The stage this object is on, or nullptr.
    Stage* stage();
    bool isOnStage() { return stage() != nullptr; }

    /// Local transform (to the parent's space).
    Matrix transformationMatrix() const;
    /// Transform from this object's space to `targetSpace` (nullptr: the root's space, i.e. stage units).
    Matrix getTransformationMatrix(const DisplayObject* targetSpace) const;
    /// Bounds in `targetSpace` (nullptr: global; this: local).
    virtual Rectangle getBounds(const DisplayObject* targetSpace) const;
    /// The object under a point in local coordinates, or nullptr. Invisible or untouchable objects never
    /// answer. Override to give an object a shape of its own (a circle, a mask).
    virtual DisplayObject* hitTest(Point localPoint);
    /// True when a visible, touchable object with a positive area could be hit.
    bool hitTestable() const { return _visible && _touchable && _scaleX != 0 && _scaleY != 0; }
    Point localToGlobal(Point local) const;
    Point globalToLocal(Point global) const;

    /// Draws the object with the support's current transform, alpha and blend mode (its own transform is
    /// already applied by the caller). Default: draws nothing.
    virtual void render(RenderSupport& support);

    /// Filter applied when drawing (brightness, drop shadow); nullptr for none.
    const std::shared_ptr<FragmentFilter>& filter() const { return _filter; }
    void setFilter(std::shared_ptr<FragmentFilter> filter);

    void removeFromParent(bool dispose = false);
    /// Releases what the object holds and everything that could call into it: its listeners, the tweens,
    /// delayed calls, timers and listeners tied to its lifetime(); containers dispose their children.
    /// Idempotent. Does not remove the object from its parent.
    virtual void dispose();
    bool isDisposed() const { return _disposed; }

    /// Token of this object's life: tie tweens, delayed calls and listeners that call into it to this.
    /// Expired once disposed.
    LifetimeToken lifetime() const override;
    float tweenValue(TweenProperty property) const override;
    void setTweenValue(TweenProperty property, float value) override;
    /// Listens to another dispatcher for as long as this object lives (the lifetime idiom for a
    /// listener capturing `this`).
    void listenTo(EventDispatcher& source, const std::string& type, Listener listener);

    /// The object's class name for dumps ("engine::Image", "app::Hint").
    std::string className() const;

    template <class T = DisplayObject>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(std::static_pointer_cast<DisplayObject>(shared_from_this()));
    }

    EventDispatcher* bubbleParent() const override;

    /// Display objects alive now (constructed, not yet destroyed), for leak checks: one plain counter
    /// on the UI thread.
    static int liveCount() { return s_liveCount; }
    /// Visits every live display object, newest first (leak reports name what survived).
    static void forEachLive(const std::function<void(const DisplayObject&)>& visit);

protected:
    friend class DisplayObjectContainer;
    void setParent(DisplayObjectContainer* parent) {
        _parent = parent;
        Redraw::request();  // added to or removed from a tree
    }
    /// Sets a field that shows and, when its value changes, asks for a redraw (Redraw): what every
    /// setter of a drawn property goes through, in subclasses too.
    template <class T>
    static void change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Redraw::request();
    }

private:
    float _x = 0, _y = 0, _pivotX = 0, _pivotY = 0, _scaleX = 1, _scaleY = 1, _rotation = 0, _alpha = 1;
    bool _visible = true;
    bool _touchable = true;
    bool _disposed = false;
    BlendMode _blendMode = BlendMode::Auto;
    std::string _name;
    DisplayObjectContainer* _parent = nullptr;
    std::shared_ptr<FragmentFilter> _filter;
    // Intrusive list of live objects: linking costs two pointer writes, no allocation.
    DisplayObject* _livePrev = nullptr;
    DisplayObject* _liveNext = nullptr;
    static DisplayObject* s_liveHead;
    static int s_liveCount;
};

}  // namespace engine
