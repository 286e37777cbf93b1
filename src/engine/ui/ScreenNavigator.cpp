/*
 * Shows one registered screen at a time and swaps it at a point the stage chooses. Show and clear
 * calls only record a request; schedule defers its application on the current stage, or leaves it
 * waiting until the navigator is added to one. Applying it removes the old screen, builds the new
 * one from its factory, wires its events and announces CHANGE, or CLEAR when nothing is shown. The
 * same stage listener that follows the navigator on and off stage passes the back key to the
 * active screen.
 */
#include "engine/ui/ScreenNavigator.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyboardEvent.h"
#include "engine/ui/Screen.h"

namespace engine {

ScreenNavigator::ScreenNavigator() {
    addEventListener(
        Event::ADDED_TO_STAGE,
        [this](Event& e) {
            if (e.target() != this) return;
            Stage* s = stage();
            if (!s) return;
            if (_backStage != s) {
                _backKey.end();
                s->addEventListener(
                    KeyboardEvent::KEY_DOWN, [this](Event& ev) { onBackKey(ev); }, _backKey.token());
                _backStage = s;
            }
            // Picks up a request made while the navigator was off the stage.
            schedule();
        },
        lifetime());
    addEventListener(
        Event::REMOVED_FROM_STAGE,
        [this](Event& e) {
            if (e.target() != this) return;
            _backKey.end();
            _backStage = nullptr;
            // A switch waiting for that stage's safe point waits for the next stage instead.
            _scheduled.end();
            _scheduledOn = nullptr;
        },
        lifetime());
}

ScreenNavigator::~ScreenNavigator() = default;

// Registering an existing id replaces its item; a screen already showing keeps running and the new
// item serves the next show.
void ScreenNavigator::addScreen(const std::string& id, ScreenNavigatorItem item) {
    if (!item.factory) throw std::invalid_argument("ScreenNavigator: screen " + id + " has no factory");
    _items[id] = std::move(item);
}

void ScreenNavigator::removeScreen(const std::string& id) {
    // The clear is deferred, so the screen can still be on stage after its item is erased.
    if (id == _activeID) clearScreen();
    _items.erase(id);
}

bool ScreenNavigator::hasScreen(const std::string& id) const {
    return _items.count(id) > 0;
}

std::vector<std::string> ScreenNavigator::screenIDs() const {
    std::vector<std::string> ids;
    for (auto& [id, item] : _items) ids.push_back(id);
    return ids;
}

void ScreenNavigator::showScreen(const std::string& id) {
    if (!hasScreen(id)) throw std::invalid_argument("ScreenNavigator: no screen with id " + id);
    request(id);
}

void ScreenNavigator::clearScreen() {
    request(std::nullopt);
}

// A later request overwrites an earlier one not yet applied: showScreen("a") followed at once by
// showScreen("b") builds only b.
void ScreenNavigator::request(std::optional<std::string> id) {
    if (isDisposed()) return;
    _pending = std::move(id);
    _hasPending = true;
    schedule();
}

void ScreenNavigator::schedule() {
    Stage* s = stage();
    // A call already deferred on this stage reads _pending when it runs, so a newer request needs
    // no second one.
    if (!_hasPending || !s || _scheduledOn == s) return;
    _scheduled.end();
    _scheduledOn = s;
    s->defer(
        [this] {
            // Cleared first, so that a request made while the switch is being applied can schedule
            // another.
            _scheduledOn = nullptr;
            applyPending();
        },
        _scheduled.token());
}

void ScreenNavigator::applyPending() {
    if (!_hasPending) return;
    _hasPending = false;
    auto pending = std::move(_pending);
    // A moved-from optional still holds a value, so it is emptied explicitly. Flag and request are
    // both cleared before apply, which may run code that asks for the next screen.
    _pending.reset();
    apply(pending);
}

void ScreenNavigator::apply(const std::optional<std::string>& id) {
    if (isDisposed()) return;
    if (_active) {
        std::shared_ptr<DisplayObject> old = std::move(_active);
        // Ended before the removal, so events the old screen sends while leaving no longer reach
        // its item's handlers.
        _activeScreenListeners.end();
        _activeID.clear();
        removeChild(old.get(), true);
    }
    if (!id) {
        dispatchEventWith(Event::CLEAR);
        return;
    }
    auto found = _items.find(*id);
    if (found == _items.end()) {
        // Removed between a deferred request and its application.
        Log::warning("ScreenNavigator: screen " + *id + " was removed before it could be shown");
        dispatchEventWith(Event::CLEAR);
        return;
    }
    const ScreenNavigatorItem& item = found->second;
    std::shared_ptr<DisplayObject> screen = item.factory();
    if (!screen) throw std::logic_error("ScreenNavigator: the factory of " + *id + " returned no screen");
    if (auto* s = dynamic_cast<Screen*>(screen.get())) {
        // Set before addChild, since reaching the stage runs the screen's initialize and draw,
        // which may read them.
        s->_screenID = *id;
        s->_owner = this;
    }
    for (const auto& [type, handler] : item.events) {
        // The listener keeps its own copy because the item may be replaced or erased while the
        // screen is up.
        auto h = handler;
        screen->addEventListener(
            type,
            [this, h](Event& e) {
                if (const auto* target = std::get_if<std::string>(&h)) {
                    // A string handler names the screen to go to. It is looked up only when the
                    // event fires, so screens can be registered in any order.
                    showScreen(*target);
                } else if (const auto& fn = std::get<std::function<void(Event&)>>(h)) {
                    fn(e);
                }
            },
            _activeScreenListeners.token());
    }
    _active = screen;
    _activeID = *id;
    addChild(screen);
    dispatchEventWith(Event::CHANGE);
}

void ScreenNavigator::onBackKey(Event& event) {
    // Only the back key: the keyboard's other keys (Space, letters...) are not a way back.
    const auto* key = dynamic_cast<KeyboardEvent*>(&event);
    if (!key || key->keyCode() != KeyboardEvent::KEY_BACK) return;
    auto* screen = dynamic_cast<Screen*>(_active.get());
    if (!screen || !screen->backButtonHandler || event.isDefaultPrevented()) return;
    // The key is consumed only when a handler exists; otherwise the event passes on untouched.
    event.preventDefault();
    auto handler = screen->backButtonHandler;  // the handler may ask for another screen
    handler();
}

void ScreenNavigator::dispose() {
    if (isDisposed()) return;
    // The back-key listener is tied to this navigator's lifetime, which dispose ends.
    _backStage = nullptr;
    _backKey.end();
    _scheduled.end();
    _scheduledOn = nullptr;
    _hasPending = false;
    _pending.reset();
    // Drops only this reference; the screen is still a child when Sprite::dispose runs.
    _active.reset();
    _activeScreenListeners.end();
    Sprite::dispose();
}

}  // namespace engine
