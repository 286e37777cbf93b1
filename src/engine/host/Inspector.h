#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Lifetime.h"

namespace engine {

class DisplayObject;
class Stage;

/// What tests and scripts read of the running game: objects by name, the `dump state` document built
/// from the registered providers, the active screen and the display tree as text.
class Inspector {
public:
    using StateProvider = std::function<nlohmann::json()>;

    Inspector();
    ~Inspector();

    /// The stage looked into (null: nothing is found, the tree is empty).
    void setStage(Stage* stage) { _stage = stage; }

    /// First visible, touchable object with that name (depth first, children in order); null if none.
    DisplayObject* findObject(const std::string& name) const;
    /// First object with that name that is shown (it and its parents visible), touchable or not.
    DisplayObject* findVisibleObject(const std::string& name) const;
    /// Like findObject but ignoring visibility and touchability.
    DisplayObject* findAnyObject(const std::string& name) const;

    /// Registers a part of the state under a key while `owner` lives; returns an id for
    /// removeStateProvider.
    int addStateProvider(const std::string& key, StateProvider provider, LifetimeToken owner);
    void removeStateProvider(int id);
    void clearStateProviders() { _providers.clear(); }
    /// Every provider's part under its key (a provider that throws gives "error: ..."), plus "screen".
    nlohmann::json state() const;
    /// The "screen" state, or the active id of the first ScreenNavigator on stage; "" for none.
    std::string activeScreenID() const;
    /// The display tree, one object a line, indented by depth.
    std::string dumpTree() const;

private:
    struct Provider {
        int id;
        std::string key;
        StateProvider fn;
        LifetimeToken owner;
    };

    Stage* _stage = nullptr;
    std::vector<Provider> _providers;
    int _nextProvider = 1;
};

}  // namespace engine
