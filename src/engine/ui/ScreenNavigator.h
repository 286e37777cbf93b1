#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Sprite.h"
#include "engine/ui/ScreenNavigatorItem.h"

namespace engine {

/// Shows one screen at a time, built by the registered item's factory each time it is shown and
/// disposed when it leaves. Events the active screen raises are answered from the item's map. A switch
/// requested while such a handler runs is applied when the handler returns (never in the middle of the
/// old screen's dispatch). Dispatches Event::CHANGE after each switch and Event::CLEAR on clearScreen.
/// The back key goes to the active screen's backButtonHandler.
class ScreenNavigator : public Sprite {
public:
    ScreenNavigator();
    ~ScreenNavigator() override;

    void addScreen(const std::string& id, ScreenNavigatorItem item);
    void removeScreen(const std::string& id);
    bool hasScreen(const std::string& id) const;
    std::vector<std::string> screenIDs() const;

    /// Shows a screen (replacing and disposing the active one). Throws std::invalid_argument for an
    /// unknown id. Returns the new screen, or nullptr when the switch was deferred.
    DisplayObject* showScreen(const std::string& id);
    /// Removes and disposes the active screen.
    void clearScreen();

    DisplayObject* activeScreen() const { return _active.get(); }
    /// Empty when no screen is shown.
    const std::string& activeScreenID() const { return _activeID; }

    void dispose() override;

private:
    void apply(const std::optional<std::string>& id);
    void onBackKey(Event& event);

    std::map<std::string, ScreenNavigatorItem> _items;
    std::shared_ptr<DisplayObject> _active;
    std::string _activeID;
    // Ends when the active screen leaves: the item's event handlers on it go with it.
    Lifetime _activeScreenListeners;
    int _handlerDepth = 0;
    bool _hasPending = false;
    std::optional<std::string> _pending;  // nullopt: clear
    Lifetime _backKey;  // the back-key listener on the stage, for as long as this is on it
    Stage* _backStage = nullptr;
};

}  // namespace engine
