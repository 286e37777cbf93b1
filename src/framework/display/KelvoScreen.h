#pragma once

#include "framework/utils/IPausableElement.h"

#include "engine/ui/Screen.h"
#include "engine/ui/ScreenNavigatorItem.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace framework {

/// Base of every screen: the elements the pause menu freezes, the background
/// hooks, the back-key handler, and the disposal of all its children when it goes.
class KelvoScreen : public engine::Screen {
public:
    using PausableList = std::vector<std::shared_ptr<IPausableElement>>;
    using Factory = std::function<std::shared_ptr<engine::DisplayObject>()>;

    KelvoScreen();
    ~KelvoScreen() override;

    /// The elements the pause menu pauses; each screen fills it in its initialize.
    const PausableList& pausableElements() const { return _pausableElements; }

    /// The application came back from / went to the background. Nothing by default.
    virtual void activate() {}
    virtual void deactivate() {}

    /// Installed as the back-key handler to swallow the key.
    void defaultBackBtnHandler() {}
    /// The function run on the back key while this screen is active; empty leaves
    /// the key to the system.
    const std::function<void()>& backBtnHandler() const { return backButtonHandler; }
    void setBackBtnHandler(std::function<void()> handler) { backButtonHandler = std::move(handler); }
    /// Sets the handler to defaultBackBtnHandler.
    void swallowBackKey();

    /// Removes and disposes the children (through _destroy), then the screen.
    void dispose() override;

    /// A navigator entry: the screen's factory, then event and handler pairs. A
    /// handler is a screen identifier to show or a function of the event; a
    /// trailing element without a partner is ignored.
    template <class... Rest>
    static engine::ScreenNavigatorItem createNavigatorItem(Factory factory, Rest&&... rest) {
        engine::ScreenNavigatorItem item;
        item.factory = std::move(factory);
        addPairs(item, std::forward<Rest>(rest)...);
        return item;
    }

    /// A factory for a screen class.
    template <class S>
    static Factory factoryOf() {
        return [] { return std::static_pointer_cast<engine::DisplayObject>(std::make_shared<S>()); };
    }

protected:
    /// Removes and disposes every child, first to last. Screens that override it
    /// do their own cleanup first and then call it.
    virtual void _destroy();

    PausableList _pausableElements;

private:
    static void addPairs(engine::ScreenNavigatorItem&) {}
    template <class Lone>
    static void addPairs(engine::ScreenNavigatorItem&, Lone&&) {}
    template <class Handler, class... Rest>
    static void addPairs(engine::ScreenNavigatorItem& item, const std::string& event, Handler&& handler,
                         Rest&&... rest) {
        item.events[event] = engine::ScreenNavigatorItem::Handler(std::forward<Handler>(handler));
        addPairs(item, std::forward<Rest>(rest)...);
    }
    template <class Handler, class... Rest>
    static void addPairs(engine::ScreenNavigatorItem& item, const char* event, Handler&& handler,
                         Rest&&... rest) {
        addPairs(item, std::string(event), std::forward<Handler>(handler), std::forward<Rest>(rest)...);
    }

    bool _destroyed = false;
};

}  // namespace framework
