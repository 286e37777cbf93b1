#pragma once

#include <any>
#include <string>

namespace engine {

class EventDispatcher;

/// A notification dispatched by an EventDispatcher. Created on the stack by the dispatcher's caller;
/// target and currentTarget are valid only during dispatch.
class Event {
public:
    static constexpr const char* ADDED = "added";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* TRIGGERED = "triggered";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";
    static constexpr const char* CLEAR = "clear";

    explicit Event(std::string type, bool bubbles = false, std::any data = {})
        : _type(std::move(type)), _bubbles(bubbles), _data(std::move(data)) {}
    virtual ~Event() = default;

    const std::string& type() const { return _type; }
    bool bubbles() const { return _bubbles; }
    /// Payload: ints, doubles, strings or small structs.
    const std::any& data() const { return _data; }
    void setData(std::any data) { _data = std::move(data); }
    /// Pointer to the payload as T, or nullptr when it holds something else.
    template <class T>
    const T* dataAs() const {
        return std::any_cast<T>(&_data);
    }

    EventDispatcher* target() const { return _target; }
    EventDispatcher* currentTarget() const { return _currentTarget; }
    template <class T>
    T* targetAs() const {
        return dynamic_cast<T*>(_target);
    }
    template <class T>
    T* currentTargetAs() const {
        return dynamic_cast<T*>(_currentTarget);
    }

    /// Stops bubbling after the current dispatcher's listeners have run.
    void stopPropagation() { _stopsPropagation = true; }
    /// Stops at once: no further listener runs, not even on the current dispatcher.
    void stopImmediatePropagation() { _stopsPropagation = _stopsImmediatePropagation = true; }
    bool stopsPropagation() const { return _stopsPropagation; }
    bool stopsImmediatePropagation() const { return _stopsImmediatePropagation; }
    void preventDefault() { _defaultPrevented = true; }
    bool isDefaultPrevented() const { return _defaultPrevented; }

private:
    friend class EventDispatcher;
    std::string _type;
    bool _bubbles;
    std::any _data;
    EventDispatcher* _target = nullptr;
    EventDispatcher* _currentTarget = nullptr;
    bool _stopsPropagation = false;
    bool _stopsImmediatePropagation = false;
    bool _defaultPrevented = false;
};

}  // namespace engine
