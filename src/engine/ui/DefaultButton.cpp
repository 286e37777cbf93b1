#include "engine/ui/DefaultButton.h"

#include <algorithm>
#include <vector>

#include "engine/core/Rectangle.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"

namespace engine {

namespace {

// Oldest first. Everything runs on the UI thread.
std::vector<std::weak_ptr<DisplayObject>>& buttons() {
    static std::vector<std::weak_ptr<DisplayObject>> all;
    return all;
}

void prune() {
    std::erase_if(buttons(), [](const std::weak_ptr<DisplayObject>& w) {
        auto b = w.lock();
        return !b || b->isDisposed();
    });
}

// What a tap would need: the button and every parent up to the stage shown and touchable, and the
// button (or a child of it) the topmost object at its centre.
bool reachable(DisplayObject& button, Stage& stage) {
    if (button.stage() != &stage) return false;
    for (DisplayObject* d = &button; d && d != &stage; d = d->parent())
        if (!d->hitTestable()) return false;
    const Rectangle b = button.getBounds(nullptr);
    if (b.width <= 0 || b.height <= 0) return false;
    const Point centre{b.x + b.width / 2, b.y + b.height / 2};
    for (DisplayObject* hit = stage.hitTest(centre); hit; hit = hit->parent())
        if (hit == &button) return true;
    return false;
}

}  // namespace

void DefaultButton::set(const std::shared_ptr<DisplayObject>& button) {
    if (!button) return;
    remove(button.get());
    buttons().push_back(button);
}

void DefaultButton::remove(const DisplayObject* button) {
    std::erase_if(buttons(), [button](const std::weak_ptr<DisplayObject>& w) {
        auto b = w.lock();
        return !b || b.get() == button;
    });
}

DisplayObject* DefaultButton::find(Stage& stage) {
    prune();
    auto& all = buttons();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto b = it->lock();
        if (b && reachable(*b, stage)) return b.get();
    }
    return nullptr;
}

void DefaultButton::clear() {
    buttons().clear();
}

}  // namespace engine
