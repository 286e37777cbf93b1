/*
 * Keeps the state each display object shares: its transform, its parent pointer, its filter and
 * its place in a global list of live objects. Setters of drawn state go through change() or
 * request a redraw themselves, so a frame is asked for only when a value really differs.
 * Coordinate questions (bounds, hit tests, local/global conversion) come down to
 * getTransformationMatrix, which chains the local matrices up the parent pointers. Tweens read and
 * write the same properties through tweenValue and setTweenValue. dispose ends what is tied to the
 * object, while the destructor also takes it off the live list.
 */
#include "engine/display/DisplayObject.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <typeinfo>

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/FragmentFilter.h"
#include "engine/display/Stage.h"

namespace engine {

DisplayObject* DisplayObject::s_liveHead = nullptr;
int DisplayObject::s_liveCount = 0;

// Pushes the object onto the front of the live list, which is why forEachLive meets the newest
// first. The list holds bare pointers and does not keep an object alive.
DisplayObject::DisplayObject() {
    _liveNext = s_liveHead;
    if (s_liveHead) s_liveHead->_livePrev = this;
    s_liveHead = this;
    ++s_liveCount;
}

DisplayObject::~DisplayObject() {
    endLifetime();  // now, not in the base's destructor: nothing tied to this may run while it goes
    // No previous node means this object is the head, so the head itself must move on.
    if (_livePrev)
        _livePrev->_liveNext = _liveNext;
    else
        s_liveHead = _liveNext;
    if (_liveNext) _liveNext->_livePrev = _livePrev;
    --s_liveCount;
}

// The next pointer is read after visit returns, so visit must not destroy the object it is given.
// Objects created meanwhile go in at the head and are not visited.
void DisplayObject::forEachLive(const std::function<void(const DisplayObject&)>& visit) {
    for (const DisplayObject* d = s_liveHead; d; d = d->_liveNext) visit(*d);
}

// Whole turns are removed until the angle is in range: 4 becomes 4 - 6.283 = -2.283.
void DisplayObject::setRotation(float radians) {
    // Normalise to [-pi, pi] like the usual display frameworks, so tweens take the short way.
    constexpr float PI = std::numbers::pi_v<float>;
    while (radians < -PI) radians += 2 * PI;
    while (radians > PI) radians -= 2 * PI;
    change(_rotation, radians);
}

// The size is measured in the parent's space, so scale and rotation count. Without a parent the
// target is nullptr, and the matrix walk still includes this object's own transform.
float DisplayObject::width() const {
    return getBounds(_parent).width;
}
float DisplayObject::height() const {
    return getBounds(_parent).height;
}

void DisplayObject::setWidth(float w) {
    // Measure unscaled so a zero scale can be recovered from.
    float sx = _scaleX, sy = _scaleY;
    // The fields are written directly, not through change(), so the temporary scale asks for no
    // redraw. Both must be restored before change() compares the old scale with the new one.
    _scaleX = 1;
    _scaleY = 1;
    float actual = getBounds(_parent).width;
    _scaleY = sy;
    _scaleX = sx;
    // An unscaled width of 50 and a request for 100 give a scale of 2. An object with no width
    // keeps its scale, which avoids dividing by zero.
    change(_scaleX, actual != 0 ? w / actual : sx);
}

void DisplayObject::setHeight(float h) {
    float sx = _scaleX, sy = _scaleY;
    _scaleX = 1;
    _scaleY = 1;
    float actual = getBounds(_parent).height;
    _scaleX = sx;
    _scaleY = sy;
    change(_scaleY, actual != 0 ? h / actual : sy);
}

DisplayObject* DisplayObject::root() {
    DisplayObject* d = this;
    while (d->_parent) d = d->_parent;
    return d;
}

Stage* DisplayObject::stage() {
    return dynamic_cast<Stage*>(root());
}

// Each step is applied after the ones before it, and neutral steps are skipped. With pivot 10,
// scale 2 and x 100, local x 15 goes to 5, then 10, then 110; the pivot point itself lands exactly
// on the position.
Matrix DisplayObject::transformationMatrix() const {
    Matrix m;
    if (_pivotX != 0 || _pivotY != 0) m = Matrix::translation(-_pivotX, -_pivotY);
    if (_scaleX != 1 || _scaleY != 1) m = m.then(Matrix::scaling(_scaleX, _scaleY));
    if (_rotation != 0) m = m.then(Matrix::rotationMatrix(_rotation));
    m.tx += 0;
    return m.then(Matrix::translation(_x, _y));
}

Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace) const {
    if (targetSpace == this) return {};
    Matrix toRoot;
    const DisplayObject* d = this;
    // For nullptr the walk runs off the top of the tree, so the root's own transform is included,
    // and the test below then holds because both pointers are null.
    while (d && d != targetSpace) {
        toRoot = toRoot.then(d->transformationMatrix());
        d = d->_parent;
    }
    if (d == targetSpace) return toRoot;
    // targetSpace is not an ancestor: go through the common root.
    Matrix targetToRoot = targetSpace->getTransformationMatrix(nullptr);
    // Up from this object to the top, then back down into the target by the inverse of its own
    // path.
    return toRoot.then(targetToRoot.inverted());
}

// An object without content is a zero-sized rectangle at its origin. Subclasses override this, and
// width, height and hitTest follow, since they all call it.
Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    Point p = getTransformationMatrix(targetSpace).transformPoint(0, 0);
    return {p.x, p.y, 0, 0};
}

DisplayObject* DisplayObject::hitTest(Point localPoint) {
    if (!hitTestable()) return nullptr;
    return getBounds(this).contains(localPoint) ? this : nullptr;
}

Point DisplayObject::localToGlobal(Point local) const {
    return getTransformationMatrix(nullptr).transformPoint(local);
}

Point DisplayObject::globalToLocal(Point global) const {
    return getTransformationMatrix(nullptr).inverted().transformPoint(global);
}

void DisplayObject::render(RenderSupport&) {}

void DisplayObject::setFilter(std::shared_ptr<FragmentFilter> filter) {
    if (_filter == filter) return;
    _filter = std::move(filter);
    Redraw::request();
}

void DisplayObject::removeFromParent(bool dispose) {
    if (_parent) {
        _parent->removeChild(this, dispose);
    } else if (dispose) {
        this->dispose();
    }
}

void DisplayObject::dispose() {
    if (_disposed) return;
    // Set before the cleanup, so a nested call made during it returns at once.
    _disposed = true;
    endLifetime();
    removeEventListeners();
    _filter.reset();
}

LifetimeToken DisplayObject::lifetime() const {
    return EventDispatcher::lifetime();
}

float DisplayObject::tweenValue(TweenProperty property) const {
    switch (property) {
        case TweenProperty::X:
            return _x;
        case TweenProperty::Y:
            return _y;
        case TweenProperty::ScaleX:
            return _scaleX;
        case TweenProperty::ScaleY:
            return _scaleY;
        case TweenProperty::Alpha:
            return _alpha;
        case TweenProperty::Rotation:
            return _rotation;
        case TweenProperty::PivotX:
            return _pivotX;
        case TweenProperty::PivotY:
            return _pivotY;
        case TweenProperty::Width:
            return width();
        case TweenProperty::Height:
            return height();
    }
    // Reached only by a value outside the cases above.
    return 0;
}

void DisplayObject::setTweenValue(TweenProperty property, float value) {
    switch (property) {
        case TweenProperty::X:
            setX(value);
            break;
        case TweenProperty::Y:
            setY(value);
            break;
        case TweenProperty::ScaleX:
            setScaleX(value);
            break;
        case TweenProperty::ScaleY:
            setScaleY(value);
            break;
        case TweenProperty::Alpha:
            setAlpha(value);
            break;
        case TweenProperty::Rotation:
            setRotation(value);
            break;
        case TweenProperty::PivotX:
            setPivotX(value);
            break;
        case TweenProperty::PivotY:
            setPivotY(value);
            break;
        case TweenProperty::Width:
            setWidth(value);
            break;
        case TweenProperty::Height:
            setHeight(value);
            break;
    }
}

// The listener is stored in the source, where this object's removeEventListeners cannot reach it;
// the lifetime token is what ties it to this object.
void DisplayObject::listenTo(EventDispatcher& source, const std::string& type, Listener listener) {
    source.addEventListener(type, std::move(listener), lifetime());
}

std::string DisplayObject::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string result = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc, so the caller must free it; freeing null
    // after a failure does nothing.
    std::free(demangled);
    return result;
}

EventDispatcher* DisplayObject::bubbleParent() const {
    return _parent;
}

}  // namespace engine
