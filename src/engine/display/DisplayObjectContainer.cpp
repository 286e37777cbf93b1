/*
 * Maintains the ordered child list and everything that travels down it: drawing, hit tests,
 * bounds, disposal and stage events. The list holds shared pointers and each child holds a bare
 * pointer back, so the two sides have to change together in addChildAt and removeChildAt. Both
 * dispatch events in the middle of their work, and a listener may alter the tree, so positions and
 * parents are looked up again afterwards. Where the code calls out to children during drawing,
 * disposal or broadcasting, it works on a copy of the list that keeps them alive.
 */
#include "engine/display/DisplayObjectContainer.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Redraw.h"
#include "engine/display/RenderSupport.h"
#include "engine/display/Stage.h"

namespace engine {

DisplayObjectContainer::~DisplayObjectContainer() {
    // A child may outlive the container when someone else holds a pointer to it, so its back
    // pointer must not be left dangling. No removal events are sent here.
    for (auto& c : _children) c->setParent(nullptr);
}

DisplayObject* DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
    return addChildAt(std::move(child), numChildren());
}

DisplayObject* DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
    if (!child) throw std::invalid_argument("addChild: null child");
    if (child.get() == this) throw std::invalid_argument("addChild: an object cannot contain itself");
    // A cycle would make the parent walks in root() and contains() endless, and the shared
    // pointers would keep each other alive.
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get()); c && c->contains(this)) {
        throw std::invalid_argument("addChild: an object cannot be added to its own descendant");
    }
    DisplayObject* raw = child.get();
    // Already a child: it only changes place and no events are sent. With 3 children, addChild
    // passes index 3, which becomes 2, the top.
    if (raw->parent() == this) {
        setChildIndex(raw, std::min(index, numChildren() - 1));
        return raw;
    }
    // Checked before the child leaves its old parent, so a bad index leaves it where it was.
    if (index < 0 || index > numChildren()) throw std::out_of_range("addChildAt: invalid index");
    if (raw->parent()) {
        // Keep it alive across the move.
        auto keep = child;
        raw->parent()->removeChild(raw, false);
        // Listeners told of the removal may have shortened this list, so the index is limited
        // again.
        index = std::min(index, numChildren());
    }
    _children.insert(_children.begin() + index, child);
    // The parent is set before ADDED is dispatched, so the event can bubble through this
    // container.
    raw->setParent(this);
    raw->dispatchEventWith(Event::ADDED, true);
    // An ADDED listener may already have taken the child out or moved it elsewhere; then it gets
    // no stage event from here. The child parameter still holds a reference, so raw stays valid.
    if (stage() && raw->parent() == this) {
        Event e(Event::ADDED_TO_STAGE);
        if (auto* c = dynamic_cast<DisplayObjectContainer*>(raw)) {
            c->broadcastEvent(e);
        } else {
            raw->dispatchEvent(e);
        }
    }
    return raw;
}

void DisplayObjectContainer::removeChild(DisplayObject* child, bool dispose) {
    int index = getChildIndex(child);
    if (index >= 0) removeChildAt(index, dispose);
}

void DisplayObjectContainer::removeChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) throw std::out_of_range("removeChildAt: invalid index");
    std::shared_ptr<DisplayObject> child = _children[index];  // alive until the end of this call
    // Both events go out while the child is still attached, so REMOVED can bubble up and listeners
    // still find the parent and the stage.
    child->dispatchEventWith(Event::REMOVED, true);
    if (stage()) {
        Event e(Event::REMOVED_FROM_STAGE);
        if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get())) {
            c->broadcastEvent(e);
        } else {
            child->dispatchEvent(e);
        }
    }
    // Listeners may have moved things around: find the child again.
    auto it = std::find(_children.begin(), _children.end(), child);
    // If a listener has already removed the child, its parent pointer is left alone, since it may
    // name a new parent by now.
    if (it != _children.end()) {
        _children.erase(it);
        child->setParent(nullptr);
    }
    if (dispose) child->dispose();
}

void DisplayObjectContainer::removeChildren(int begin, int end, bool dispose) {
    if (end < 0 || end > numChildren()) end = numChildren();
    // Each removal shifts the rest down, so the same position is removed again: [1, 3) of five
    // children removes index 1 twice. The size is checked every time because listeners may remove
    // children too. A negative begin makes removeChildAt throw.
    for (int i = begin; i < end && begin < numChildren(); ++i) removeChildAt(begin, dispose);
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
    // Negative indexes count from the end: -1 is the topmost child.
    if (index < 0) index += numChildren();
    if (index < 0 || index >= numChildren()) return nullptr;
    return _children[index].get();
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::childPtrAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return _children[index];
}

DisplayObject* DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (auto& c : _children) {
        if (c->name() == name) return c.get();
    }
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (int i = 0; i < numChildren(); ++i) {
        if (_children[i].get() == child) return i;
    }
    return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    int old = getChildIndex(child);
    if (old < 0) throw std::invalid_argument("setChildIndex: not a child");
    // The index is the child's final position, counted after it is taken out: moving A to 2 in A B
    // C gives B C, then B C A.
    index = std::clamp(index, 0, numChildren() - 1);
    auto keep = _children[old];
    _children.erase(_children.begin() + old);
    _children.insert(_children.begin() + index, keep);
    if (old != index) Redraw::request();
}

void DisplayObjectContainer::swapChildren(DisplayObject* a, DisplayObject* b) {
    int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0) throw std::invalid_argument("swapChildren: not a child");
    std::swap(_children[ia], _children[ib]);
    if (ia != ib) Redraw::request();
}

void DisplayObjectContainer::sortChildren(
    const std::function<bool(const DisplayObject&, const DisplayObject&)>& less) {
    // The sort is stable, so children that compare equal keep their drawing order.
    std::stable_sort(_children.begin(), _children.end(),
                     [&](const auto& a, const auto& b) { return less(*a, *b); });
    Redraw::request();
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
    // Walks up from the object, so the cost depends on its depth and not on the size of this
    // subtree. Null gives false.
    for (const DisplayObject* d = object; d; d = d->parent()) {
        if (d == this) return true;
    }
    return false;
}

Rectangle DisplayObjectContainer::getBounds(const DisplayObject* targetSpace) const {
    if (_clipRect) {
        // The content in local units, cut at the clip, then taken to the target space.
        const Rectangle local = _children.empty() ? Rectangle{_clipRect->x, _clipRect->y, 0, 0}
                                                  : childrenBounds(this).intersection(*_clipRect);
        if (targetSpace == this) return local;
        return getTransformationMatrix(targetSpace).transformRect(local);
    }
    // An empty container counts as a point at its own origin.
    if (_children.empty()) return DisplayObject::getBounds(targetSpace);
    return childrenBounds(targetSpace);
}

// Invisible children count as well. Boxes spanning x 10 to 30 and 25 to 40 give x 10, width 30.
Rectangle DisplayObjectContainer::childrenBounds(const DisplayObject* targetSpace) const {
    bool first = true;
    Rectangle r;
    for (auto& c : _children) {
        Rectangle b = c->getBounds(targetSpace);
        // The first box replaces r outright, so r's initial value never enters the union.
        if (first) {
            r = b;
            first = false;
        } else {
            float l = std::min(r.x, b.x), t = std::min(r.y, b.y);
            float rr = std::max(r.right(), b.right()), bb = std::max(r.bottom(), b.bottom());
            r = {l, t, rr - l, bb - t};
        }
    }
    return r;
}

DisplayObject* DisplayObjectContainer::hitTest(Point localPoint) {
    if (!hitTestable()) return nullptr;
    if (_clipRect && !_clipRect->contains(localPoint)) return nullptr;
    // Last to first, because the last child is drawn on top. The answer is whatever the child
    // returns, often something deeper inside it; a container never returns itself here.
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject* child = _children[i].get();
        // Also rules out a zero scale, whose matrix has no inverse for the next step.
        if (!child->hitTestable()) continue;
        Point p = child->transformationMatrix().inverted().transformPoint(localPoint);
        if (DisplayObject* hit = child->hitTest(p)) return hit;
    }
    return nullptr;
}

void DisplayObjectContainer::render(RenderSupport& support) {
    // A snapshot: a child removed while drawing (a filter's callback, say) stays alive until done.
    const size_t n = _children.size();
    if (n == 0) return;
    if (_clipRect) support.pushClipRect(*_clipRect);
    // Up to 64 children are held on the stack, which spares a heap allocation on each draw; larger
    // lists are copied to a vector.
    if (n <= 64) {
        std::shared_ptr<DisplayObject> local[64];
        for (size_t i = 0; i < n; ++i) local[i] = _children[i];
        for (size_t i = 0; i < n; ++i) support.renderChild(*local[i]);
    } else {
        auto snapshot = _children;
        for (auto& c : snapshot) support.renderChild(*c);
    }
    if (_clipRect) support.popClipRect();
}

void DisplayObjectContainer::dispose() {
    if (isDisposed()) return;
    // A copy, since disposing a child may run code that changes the list. The children go first,
    // then this object's own listeners and lifetime.
    auto children = _children;
    for (auto& c : children) c->dispose();
    DisplayObject::dispose();
}

void DisplayObjectContainer::broadcastEvent(Event& event) {
    // Collect first: listeners may change the tree while the event travels.
    std::vector<std::shared_ptr<DisplayObject>> all;
    std::vector<DisplayObject*> raw;
    // The lock comes back empty when no shared pointer owns this object, for instance during
    // construction; the event is then still delivered through raw.
    if (auto self = weak_from_this().lock()) all.push_back(std::static_pointer_cast<DisplayObject>(self));
    raw.push_back(this);
    // The list grows while it is walked, which gathers the whole subtree level by level, parents
    // before their children.
    for (size_t i = 0; i < raw.size(); ++i) {
        if (auto* c = dynamic_cast<DisplayObjectContainer*>(raw[i])) {
            for (auto& child : c->_children) {
                all.push_back(child);
                raw.push_back(child.get());
            }
        }
    }
    for (DisplayObject* d : raw) {
        // Each object gets a fresh event that does not bubble, so ancestors are not told again for
        // every descendant and nothing a listener does to one copy reaches the next object.
        Event copy(event.type(), false, event.data());
        d->dispatchEvent(copy);
    }
}

}  // namespace engine
