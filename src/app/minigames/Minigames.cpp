/*
 * Keeps one shared table from catalogue names to constructors, filled with the built-in minigames
 * at its first use. The lookups treat an entry whose constructor is empty as absent. Names must
 * match exactly, case included, except in find(), whose result is the exact spelling that create()
 * needs.
 */
#include "app/minigames/Minigames.h"

#include "app/minigames/AMinigame.h"
#include "app/minigames/baseball/MiniGameBaseball.h"
#include "app/minigames/corrida/MiniGameCorrida.h"
#include "app/minigames/savanna/MiniGameSavanna.h"

#include <cctype>
#include <map>

namespace app {

namespace {

// The minigames the catalogue names, each with its class. A new minigame is one line here:
//     {"Corrida", Minigames::constructor<MiniGameCorrida>()},
std::map<std::string, Minigames::Constructor> builtIn() {
    return {
        {"Baseball", Minigames::constructor<MiniGameBaseball>()},
        {"Corrida", Minigames::constructor<MiniGameCorrida>()},
        {"Savanna", Minigames::constructor<MiniGameSavanna>()},
    };
}

std::map<std::string, Minigames::Constructor>& registry() {
    // Built on the first call, so the built-in entries are in place before add() or remove() can
    // change them.
    static std::map<std::string, Minigames::Constructor> table = builtIn();
    return table;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // tolower() accepts no negative character value, hence the casts for bytes above 127.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

void Minigames::add(const std::string& name, Constructor constructor) {
    registry()[name] = std::move(constructor);
}

void Minigames::remove(const std::string& name) {
    registry().erase(name);
}

bool Minigames::has(const std::string& name) {
    auto it = registry().find(name);
    return it != registry().end() && it->second;
}

std::optional<std::string> Minigames::find(const std::string& name) {
    // The map is sorted, so of two names differing by case alone the first in order wins:
    // "BASEBALL" before "Baseball".
    for (const auto& [registered, make] : registry())
        if (make && sameIgnoringCase(registered, name)) return registered;
    return std::nullopt;
}

std::vector<std::string> Minigames::names() {
    std::vector<std::string> out;
    for (const auto& [name, make] : registry())
        if (make) out.push_back(name);
    return out;
}

std::string Minigames::className(const std::string& name) {
    return AMinigame::CLASS_PREFIX + name;
}

std::shared_ptr<AMinigame> Minigames::create(const std::string& name) {
    auto it = registry().find(name);
    if (it == registry().end() || !it->second) return nullptr;
    // A copy: the constructor may register minigames while it runs.
    const Constructor make = it->second;
    std::shared_ptr<AMinigame> game = make();
    // The display is built after the constructor has returned, when the object is complete and
    // already owned by a shared_ptr.
    if (game) game->init();
    return game;
}

}  // namespace app
