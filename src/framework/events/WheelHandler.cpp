#include "framework/events/WheelHandler.h"

#include "framework/events/WheelEvent.h"

#include "engine/core/Event.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/input/WheelEvent.h"

#include <cmath>

namespace framework {

namespace {

// The device gives fractional steps on touch pads; any turn counts as at least one step.
int wholeSteps(float delta) {
    if (delta > 0) return std::max(1, static_cast<int>(std::lround(delta)));
    if (delta < 0) return std::min(-1, static_cast<int>(std::lround(delta)));
    return 0;
}

}  // namespace

WheelHandler::WheelHandler(const std::shared_ptr<engine::DisplayObject>& target) : _target(target) {
    setEnabled(true);
}

WheelHandler::~WheelHandler() {
    setEnabled(false);
}

void WheelHandler::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (enabled)
        attach();
    else
        detach();
}

void WheelHandler::attach() {
    auto target = _target.lock();
    if (!target) return;
    engine::Stage* stage = target->stage();
    if (!stage) {
        if (!_waitingForStage) {
            _waitingForStage = true;
            target->addEventListener(
                engine::Event::ADDED_TO_STAGE,
                [this](engine::Event&) {
                    if (_enabled && !_stage) attach();
                },
                _addedListener.token());
        }
        return;
    }
    _addedListener.end();
    _waitingForStage = false;
    // One handler at a time: the first one enabled keeps the wheel until it lets go.
    if (stage->hasEventListener(engine::WheelEvent::WHEEL)) return;
    stage->addEventListener(
        engine::WheelEvent::WHEEL, [this](engine::Event& e) { onWheel(e); }, _stageListener.token());
    _stage = stage;
}

void WheelHandler::detach() {
    _addedListener.end();
    _waitingForStage = false;
    _stageListener.end();
    _stage = nullptr;
}

void WheelHandler::onWheel(engine::Event& e) {
    auto* wheel = dynamic_cast<engine::WheelEvent*>(&e);
    auto target = _target.lock();
    if (!wheel || !target || !target->stage()) return;
    const int delta = wholeSteps(wheel->delta());
    // A sideways swipe of a touch pad has no vertical turn: neither in nor out.
    if (delta == 0) return;
    const engine::Point stagePoint{wheel->stageX(), wheel->stageY()};
    const engine::Point local = target->globalToLocal(stagePoint);
    if (!target->getBounds(target.get()).contains(local)) return;
    WheelEvent scroll(delta, local.x, local.y, stagePoint.x, stagePoint.y,
                      {wheel->delta(), wheel->stageX(), wheel->stageY()});
    target->dispatchEvent(scroll);
}

}  // namespace framework
