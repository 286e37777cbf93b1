#pragma once

// Minigames that the catalogue names before the game has them: for tests of the flow, the world map
// and the result screens that go through a level followed by one. A stand-in is registered only
// under a name nobody registered, and only for as long as its guard lives, so a game built later
// takes its place in those tests without a change.

#include "app/minigames/AMinigame.h"
#include "app/minigames/Minigames.h"

#include "framework/utils/StageDescription.h"

#include "engine/display/Quad.h"

#include <cctype>
#include <memory>
#include <string>
#include <vector>

/// A plain field under the minigame's theme; it never ends by itself.
class StandInMinigame : public app::AMinigame {
public:
    explicit StandInMinigame(std::string name) : _name(std::move(name)) {}

protected:
    void _init() override {
        std::string theme = _name;
        for (char& c : theme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        _useTheme(theme);
        const auto& stage = framework::StageDescription::current();
        addChild(std::make_shared<engine::Quad>(static_cast<float>(stage.width),
                                                static_cast<float>(stage.height), 0x5AAE4A));
    }

private:
    std::string _name;
};

/// Registers a stand-in under each of `names` that no minigame answers yet; takes them away again.
class StandInMinigames {
public:
    explicit StandInMinigames(const std::vector<std::string>& names = {"Baseball", "Corrida", "Savanna"}) {
        for (const auto& name : names) {
            if (app::Minigames::has(name)) continue;
            app::Minigames::add(name, [name] { return std::make_shared<StandInMinigame>(name); });
            _added.push_back(name);
        }
    }
    ~StandInMinigames() {
        for (const auto& name : _added) app::Minigames::remove(name);
    }
    StandInMinigames(const StandInMinigames&) = delete;
    StandInMinigames& operator=(const StandInMinigames&) = delete;

private:
    std::vector<std::string> _added;
};
