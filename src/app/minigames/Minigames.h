#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

class AMinigame;

/// The minigames a level record may name in its `minigame` field ("Baseball", "Corrida",
/// "Savanna"): for each, the constructor of its class, "MiniGame" followed by the name
/// ("MiniGameBaseball"). The game's own minigames are listed once, in Minigames.cpp; adding one is
/// one line there.
class Minigames {
public:
    using Constructor = std::function<std::shared_ptr<AMinigame>()>;

    Minigames() = delete;

    /// Registers (or replaces) a minigame under its catalogue name.
    static void add(const std::string& name, Constructor constructor);
    /// Forgets a minigame (tests that registered one of their own).
    static void remove(const std::string& name);
    static bool has(const std::string& name);
    /// The registered name equal to `name` ignoring case ("baseball" gives "Baseball"), if any.
    static std::optional<std::string> find(const std::string& name);
    static std::vector<std::string> names();
    /// "MiniGame" + name.
    static std::string className(const std::string& name);
    /// A new minigame of that name with its display built (`AMinigame::init`), or null when the name
    /// is not registered or its constructor gives none.
    static std::shared_ptr<AMinigame> create(const std::string& name);

    /// The constructor of a minigame class: `Minigames::constructor<MiniGameBaseball>()`.
    template <class M>
    static Constructor constructor() {
        return []() -> std::shared_ptr<AMinigame> { return std::make_shared<M>(); };
    }
};

}  // namespace app
