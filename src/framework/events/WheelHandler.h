#pragma once

#include "engine/core/Lifetime.h"

#include <memory>

namespace engine {
class DisplayObject;
class Event;
class Stage;
}  // namespace engine

namespace framework {

/// Turns the device's mouse wheel into WheelEvent::SCROLL on one target, when the pointer is over the
/// target's bounds. Only one handler at a time listens: enabling one while the stage already has a
/// wheel listener does nothing. A target not yet on the stage is listened to once it gets there.
class WheelHandler {
public:
    /// Enabled at once. The target is held weakly.
    explicit WheelHandler(const std::shared_ptr<engine::DisplayObject>& target);
    ~WheelHandler();
    WheelHandler(const WheelHandler&) = delete;
    WheelHandler& operator=(const WheelHandler&) = delete;

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    /// Whether this handler holds the stage's wheel listener now.
    bool listening() const { return _stage != nullptr; }

private:
    void attach();
    void detach();
    void onWheel(engine::Event& e);

    std::weak_ptr<engine::DisplayObject> _target;
    bool _enabled = false;
    engine::Stage* _stage = nullptr;
    bool _waitingForStage = false;
    engine::Lifetime _stageListener;  // the wheel listener on the stage, while listening
    engine::Lifetime _addedListener;  // the target's ADDED_TO_STAGE listener, while waiting for it
};

}  // namespace framework
