/*
 * Maps a logical stage onto a device-pixel viewport and drives one frame of logic. A size or
 * viewport change takes effect in the fields first, then asks for a redraw and tells the listeners
 * or native layers, so they read the new values. The viewport divided by the stage size gives the
 * scale that both point conversions use, one axis at a time. A frame runs deferred actions, then
 * the clock, then the ENTER_FRAME broadcast, and stops early if an action disposed the stage.
 */
#include "engine/display/Stage.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationClock.h"
#include "engine/display/EnterFrameEvent.h"
#include "engine/display/NativeLayer.h"

namespace engine {

// The viewport starts at the stage's own size, so one stage unit is one device pixel until another
// viewport is set.
Stage::Stage(float width, float height, std::uint32_t color)
    : _stageWidth(width),
      _stageHeight(height),
      _color(color),
      _viewport{0, 0, width, height},
      _clock(std::make_shared<AnimationClock>()) {}

Stage::~Stage() = default;

// Leaves the viewport alone, so a new size changes the scale until the stage is fitted again.
void Stage::setStageSize(float width, float height) {
    if (width == _stageWidth && height == _stageHeight) return;
    _stageWidth = width;
    _stageHeight = height;
    Redraw::request();
    dispatchEventWith(Event::RESIZE);
}

void Stage::setViewport(const Rectangle& viewport) {
    if (viewport == _viewport) return;
    const Rectangle before = _viewport;
    _viewport = viewport;
    Redraw::request();
    // The copied pointers also keep a layer alive until its own call returns.
    auto layers = _nativeLayers;  // a layer may remove itself
    for (auto& l : layers) l->onViewportChanged(before, _viewport);
}

void Stage::fitViewport(float outputWidth, float outputHeight) {
    setViewport(showAll(_stageWidth, _stageHeight, outputWidth, outputHeight));
}

Rectangle Stage::showAll(float stageWidth, float stageHeight, float outputWidth, float outputHeight) {
    // Written as negations so that NaN takes this branch too.
    if (!(stageWidth > 0) || !(stageHeight > 0) || !(outputWidth > 0) || !(outputHeight > 0))
        return {0, 0, std::max(outputWidth, 0.0f), std::max(outputHeight, 0.0f)};
    const float scale = std::min(outputWidth / stageWidth, outputHeight / stageHeight);
    // Whole pixels: the bars' edges stay sharp. The side that fills the output fills it exactly.
    const float w = std::min(outputWidth, std::round(stageWidth * scale));
    // A 1363.2 x 768 stage on 1920 x 1200 gets scale 1.408, so w is 1920, h is 1082 and the top
    // bar is floor(118 / 2) = 59.
    const float h = std::min(outputHeight, std::round(stageHeight * scale));
    return {std::floor((outputWidth - w) / 2), std::floor((outputHeight - h) / 2), w, h};
}

float Stage::contentScaleFactor() const {
    return _stageWidth > 0 ? _viewport.width / _stageWidth : 1.0f;
}

void Stage::advanceTime(double seconds) {
    // A deferred action may release the last reference to the stage.
    std::shared_ptr<EventDispatcher> keep = weak_from_this().lock();
    _deferred.run();
    // A disposed stage must neither advance its clock nor broadcast.
    if (isDisposed()) return;
    _clock->advanceTime(seconds);
    broadcastEnterFrame(seconds);
}

void Stage::broadcastEnterFrame(double seconds) {
    std::vector<std::shared_ptr<DisplayObject>> listeners;
    if (hasEventListener(Event::ENTER_FRAME)) {
        if (auto self = sharedAs<DisplayObject>()) listeners.push_back(self);
    }
    // Breadth first, so a parent hears the event before its descendants. The loop goes by index
    // because push_back may reallocate the vector.
    std::vector<const DisplayObjectContainer*> containers{this};
    for (size_t i = 0; i < containers.size(); ++i) {
        for (auto& child : containers[i]->children()) {
            if (child->hasEventListener(Event::ENTER_FRAME)) listeners.push_back(child);
            if (auto* c = dynamic_cast<const DisplayObjectContainer*>(child.get())) containers.push_back(c);
        }
    }
    for (auto& obj : listeners) {
        // Objects removed from the stage by an earlier listener of this frame are skipped.
        if (obj->isDisposed() || obj->stage() != this) continue;
        EnterFrameEvent e(seconds);
        obj->dispatchEvent(e);
    }
}

Point Stage::stageToDevice(Point p) const {
    float sx = _stageWidth > 0 ? _viewport.width / _stageWidth : 1;
    float sy = _stageHeight > 0 ? _viewport.height / _stageHeight : 1;
    return {_viewport.x + p.x * sx, _viewport.y + p.y * sy};
}

// Not clamped: a pixel in the left bar gives a negative x, which hitTest turns away.
Point Stage::deviceToStage(Point p) const {
    float sx = _viewport.width > 0 ? _stageWidth / _viewport.width : 1;
    float sy = _viewport.height > 0 ? _stageHeight / _viewport.height : 1;
    return {(p.x - _viewport.x) * sx, (p.y - _viewport.y) * sy};
}

DisplayObject* Stage::hitTest(Point localPoint) {
    if (!visible() || !touchable()) return nullptr;
    if (localPoint.x < 0 || localPoint.y < 0 || localPoint.x > _stageWidth || localPoint.y > _stageHeight) {
        return nullptr;
    }
    DisplayObject* hit = DisplayObjectContainer::hitTest(localPoint);
    return hit ? hit : this;
}

// The logical size, whatever the children cover; a null target means the stage's own space.
Rectangle Stage::getBounds(const DisplayObject* targetSpace) const {
    Rectangle r{0, 0, _stageWidth, _stageHeight};
    if (targetSpace == this || !targetSpace) return r;
    return getTransformationMatrix(targetSpace).transformRect(r);
}

void Stage::addNativeLayer(std::shared_ptr<NativeLayer> layer) {
    if (layer && std::find(_nativeLayers.begin(), _nativeLayers.end(), layer) == _nativeLayers.end()) {
        _nativeLayers.push_back(std::move(layer));
        Redraw::request();
    }
}

// Matches by address and asks for a redraw only if a layer was really removed.
void Stage::removeNativeLayer(const NativeLayer* layer) {
    if (std::erase_if(_nativeLayers, [layer](const auto& l) { return l.get() == layer; }) > 0)
        Redraw::request();
}

}  // namespace engine
