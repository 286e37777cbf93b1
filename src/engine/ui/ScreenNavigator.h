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
/// disposed when it leaves. Events the active screen raises are answered from the item's map.
///
/// Every switch (showScreen, clearScreen, an event mapped to a screen id) is applied at the stage's
/// safe point of the frame (Stage::defer: after input, before the clocks), never in the middle of a
/// dispatch, tween or touch of the screen that is leaving; of several requests before it, the last one
/// wins. A navigator off the stage applies its request once it is added to one. Dispatches
/// Event::CHANGE after each switch and Event::CLEAR when a switch leaves no screen. The back key goes to
/// the active screen's backButtonHandler.
class ScreenNavigator : public Sprite {
public:
    ScreenNavigator();
    ~ScreenNavigator() override;

    void addScreen(const std::string& id, ScreenNavigatorItem item);
    void removeScreen(const std::string& id);
    bool hasScreen(const std::string& id) const;
    std::vector<std::string> screenIDs() const;

    /// Asks for a screen (replacing and disposing the active one at the safe point). Throws
    /// std::invalid_argument for an unknown id.
    void showScreen(const std::string& id);
    /// Asks for no screen: the active one is removed and disposed at the safe point.
    void clearScreen();
    /// True while a requested switch waits for the safe point.
    bool switchPending() const { return _hasPending; }

    DisplayObject* activeScreen() const { return _active.get(); }
    /// Empty when no screen is shown.
    const std::string& activeScreenID() const { return _activeID; }

    void dispose() override;

private:
    void request(std::optional<std::string> id);
    void schedule();
    void applyPending();
    void apply(const std::optional<std::string>& id);
    void onBackKey(Event& event);

    std::map<std::string, ScreenNavigatorItem> _items;
    std::shared_ptr<DisplayObject> _active;
    std::string _activeID;
    // Ends when the active screen leaves: the item's event handlers on it go with it.
    Lifetime _activeScreenListeners;
    bool _hasPending = false;
    std::optional<std::string> _pending;  // nullopt: clear
    // The pending switch's place in the stage's safe point; ended when the navigator leaves that stage.
    Lifetime _scheduled;
    Stage* _scheduledOn = nullptr;
    Lifetime _backKey;  // the back-key listener on the stage, for as long as this is on it
    Stage* _backStage = nullptr;
};

}  // namespace engine
