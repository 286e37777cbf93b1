/*
 * Keeps a list of animatables, moves them forward together and drops those that have finished.
 * Callbacks may add or remove objects while the list is being walked, so a removal during an
 * advance only empties its slot, and the outermost advance erases the empty slots when it ends.
 * `_advanceDepth` tells the two cases apart. Code that walks the list must therefore accept null
 * entries.
 */
#include "engine/animation/AnimationClock.h"

#include <algorithm>

#include "engine/animation/Tween.h"
#include "engine/core/Redraw.h"

namespace engine {

AnimationClock::AnimationClock() = default;
AnimationClock::~AnimationClock() = default;

void AnimationClock::add(std::shared_ptr<IAnimatable> object) {
    // A clock on its own list would advance itself without end.
    if (!object || object.get() == this || contains(object.get())) return;
    _objects.push_back(std::move(object));
}

void AnimationClock::remove(const IAnimatable* object) {
    for (auto& o : _objects) {
        if (o.get() == object) o.reset();  // compacted after the advance
    }
    if (_advanceDepth == 0) std::erase(_objects, nullptr);
}

bool AnimationClock::contains(const IAnimatable* object) const {
    // Null is refused first, as it would match a slot emptied during an advance.
    return object && std::any_of(_objects.begin(), _objects.end(),
                                 [object](const auto& o) { return o.get() == object; });
}

void AnimationClock::removeTweens(const ITweenable* target) {
    removeTweens(static_cast<const void*>(target));
}

bool AnimationClock::containsTweens(const ITweenable* target) const {
    return containsTweens(static_cast<const void*>(target));
}

void AnimationClock::removeTweens(const void* target) {
    if (!target) return;
    for (auto& o : _objects) {
        // Targets are compared by address. An emptied slot casts to null and is skipped.
        if (auto* t = dynamic_cast<Tween*>(o.get()); t && t->targetKey() == target) o.reset();
    }
    if (_advanceDepth == 0) std::erase(_objects, nullptr);
}

bool AnimationClock::containsTweens(const void* target) const {
    return std::any_of(_objects.begin(), _objects.end(), [target](const auto& o) {
        auto* t = dynamic_cast<Tween*>(o.get());
        // A finished tween can hold its slot until the advance reaches its cleanup, so it is not
        // counted.
        return t && t->targetKey() == target && !t->isFinished();
    });
}

void AnimationClock::removeDelayedCalls(const LifetimeToken& owner) {
    const void* ownerKey = owner.key();
    // Without this check, an empty token would match calls whose own key is null.
    if (!ownerKey) return;
    for (auto& o : _objects) {
        if (auto* c = dynamic_cast<DelayedCall*>(o.get()); c && c->ownerKey() == ownerKey) o.reset();
    }
    if (_advanceDepth == 0) std::erase(_objects, nullptr);
}

void AnimationClock::purge() {
    for (auto& o : _objects) o.reset();
    // During an advance the vector keeps its size, because the running loop still indexes up to
    // its starting count.
    if (_advanceDepth == 0) _objects.clear();
}

std::shared_ptr<Tween> AnimationClock::tween(ITweenable& target, double time, const TweenOptions& o) {
    auto t = std::make_shared<Tween>(target, time, o.transition);
    t->setDelay(o.delay);
    t->setRepeatCount(o.repeatCount);
    t->setReverse(o.reverse);
    t->setRepeatDelay(o.repeatDelay);
    t->setRoundToInt(o.roundToInt);
    using P = Tween::Property;
    // Options left unset add no property, so the tween doesn't touch them.
    if (o.x) t->animate(P::X, *o.x);
    if (o.y) t->animate(P::Y, *o.y);
    if (o.scale) t->scaleTo(*o.scale);
    if (o.scaleX) t->animate(P::ScaleX, *o.scaleX);
    if (o.scaleY) t->animate(P::ScaleY, *o.scaleY);
    if (o.alpha) t->animate(P::Alpha, *o.alpha);
    if (o.rotation) t->animate(P::Rotation, *o.rotation);
    if (o.pivotX) t->animate(P::PivotX, *o.pivotX);
    if (o.pivotY) t->animate(P::PivotY, *o.pivotY);
    if (o.width) t->animate(P::Width, *o.width);
    if (o.height) t->animate(P::Height, *o.height);
    t->setOnStart(o.onStart);
    t->setOnUpdate(o.onUpdate);
    t->setOnRepeat(o.onRepeat);
    t->setOnComplete(o.onComplete);
    add(t);
    return t;
}

DelayedCallHandle AnimationClock::delayCall(std::function<void()> fn, double delay, LifetimeToken owner) {
    auto c = std::make_shared<DelayedCall>(std::move(fn), delay, std::move(owner));
    add(c);
    return DelayedCallHandle(c);
}

DelayedCallHandle AnimationClock::repeatCall(std::function<void()> fn, double interval, int repeatCount,
                                             LifetimeToken owner) {
    auto c = std::make_shared<DelayedCall>(std::move(fn), interval, std::move(owner));
    c->setRepeatCount(repeatCount);
    add(c);
    return DelayedCallHandle(c);
}

void AnimationClock::advanceTime(double seconds) {
    if (seconds <= 0) return;
    seconds *= _timeScale;
    // This counts scaled time: a step of 0.5 s at scale 2 adds 1 s.
    _elapsedTime += seconds;
    // Keep this clock alive if an object's callback drops the last reference to it.
    std::shared_ptr<AnimationClock> self = weak_from_this().lock();
    ++_advanceDepth;
    const size_t count = _objects.size();  // objects added meanwhile start at the next advance
    for (size_t i = 0; i < count; ++i) {
        // The copied pointer keeps the object alive if its own callback removes it, and indexing
        // stays valid when an add reallocates the vector.
        std::shared_ptr<IAnimatable> object = _objects[i];
        if (!object) continue;
        if (!object->isFinished()) {
            object->advanceTime(seconds);
            if (object->redrawsWhenAdvanced()) Redraw::request();
        }
        if (object->isFinished()) {
            if (i < _objects.size() && _objects[i] == object) _objects[i].reset();
            if (auto* t = dynamic_cast<Tween*>(object.get()); t && t->isComplete() && t->nextTween()) {
                // The follow-up tween lands beyond `count`, so this loop doesn't reach it and its
                // first step comes with the next advance.
                add(t->nextTween());
            }
        }
    }
    --_advanceDepth;
    // A nested advance leaves the erasing to the outer one, whose indices would otherwise shift
    // and skip objects.
    if (_advanceDepth == 0) std::erase(_objects, nullptr);
}

// Unlike the census, this includes finished objects still in the list and doesn't look inside
// child clocks.
int AnimationClock::numObjects() const {
    return static_cast<int>(
        std::count_if(_objects.begin(), _objects.end(), [](const auto& o) { return o != nullptr; }));
}

AnimationClock::Census AnimationClock::census() const {
    Census c;
    for (const auto& o : _objects) {
        if (!o || o->isFinished()) continue;
        if (dynamic_cast<const Tween*>(o.get())) {
            ++c.tweens;
        } else if (dynamic_cast<const DelayedCall*>(o.get())) {
            ++c.delayedCalls;
        } else if (auto* child = dynamic_cast<const AnimationClock*>(o.get())) {
            ++c.clocks;
            // The child's totals are added to this clock's: one running tween here and two on a
            // child clock give 3 tweens and 1 clock.
            const Census inner = child->census();
            c.tweens += inner.tweens;
            c.delayedCalls += inner.delayedCalls;
            c.clocks += inner.clocks;
            c.others += inner.others;
        } else {
            ++c.others;
        }
    }
    return c;
}

}  // namespace engine
