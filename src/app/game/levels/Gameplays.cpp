/*
 * Maps gameplay names to what is needed to play them, and builds levels and music tags from that
 * table. The table lives in registry(), which fills it with the built-in gameplays on first access
 * and hands their panels to EndPanelTop in the same step. Panels are filed there under a name
 * derived from the gameplay plus Level::CLASS_SUFFIX, so both sides must build that name the same
 * way. Level creation and music look-up then read the table by exact name.
 */
#include "app/game/levels/Gameplays.h"

#include "app/display/EndPanelTop.h"
#include "app/game/display/Map.h"
#include "app/game/levels/Level.h"
#include "app/game/levels/drag_level/DragLevel.h"
#include "app/game/levels/drag_level/DragLevelEndPanelTop.h"
#include "app/game/levels/precision_level/PrecisionLevel.h"
#include "app/game/levels/precision_level/PrecisionLevelEndPanelTop.h"
#include "app/game/levels/quizz_level/QuizzLevel.h"
#include "app/game/levels/quizz_level/QuizzLevelEndPanelTop.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <map>

namespace app {

namespace {

// The gameplays the catalogue names, each with its level class, its summary panel and (when it is
// not "game_music_" + the name in lower case) its music. A new gameplay is one line here:
//     {"Quizz", {Gameplays::constructor<QuizzLevel>(), Gameplays::panel<QuizzLevelEndPanelTop>()}},
std::map<std::string, Gameplays::Gameplay> builtIn() {
    // Keys are compared exactly, case included: "quizz" does not find "Quizz".
    return {
        {"Drag", {Gameplays::constructor<DragLevel>(), Gameplays::panel<DragLevelEndPanelTop>()}},
        {PrecisionLevel::GAMEPLAY,
         {Gameplays::constructor<PrecisionLevel>(), Gameplays::panel<PrecisionLevelEndPanelTop>()}},
        {"Quizz", {Gameplays::constructor<QuizzLevel>(), Gameplays::panel<QuizzLevelEndPanelTop>()}},
    };
}

std::map<std::string, Gameplays::Gameplay>& registry() {
    static std::map<std::string, Gameplays::Gameplay> table = [] {
        auto t = builtIn();
        for (const auto& [name, entry] : t)
            if (entry.panel) EndPanelTop::add(EndPanelTop::nameFor(name + Level::CLASS_SUFFIX), entry.panel);
        return t;
    }();
    return table;
}

}  // namespace

void Gameplays::add(const std::string& gameplay, Gameplay entry) {
    const std::string panelName = EndPanelTop::nameFor(gameplay + Level::CLASS_SUFFIX);
    if (entry.panel)
        EndPanelTop::add(panelName, entry.panel);
    else
        EndPanelTop::remove(panelName);
    registry()[gameplay] = std::move(entry);
}

void Gameplays::remove(const std::string& gameplay) {
    // The panel goes only if an entry was really erased, so an unknown name leaves EndPanelTop
    // untouched.
    if (registry().erase(gameplay) != 0)
        EndPanelTop::remove(EndPanelTop::nameFor(gameplay + Level::CLASS_SUFFIX));
}

bool Gameplays::has(const std::string& gameplay) {
    auto it = registry().find(gameplay);
    // An entry without a level constructor counts as absent here, although names() still lists it.
    return it != registry().end() && it->second.level;
}

std::vector<std::string> Gameplays::names() {
    std::vector<std::string> out;
    for (const auto& [name, entry] : registry()) out.push_back(name);
    return out;
}

std::shared_ptr<Level> Gameplays::create(const std::string& gameplay, std::shared_ptr<Map> map,
                                         nlohmann::json& record) {
    auto it = registry().find(gameplay);
    // Calling an empty std::function would throw, so a missing constructor gives null like an
    // unknown name.
    if (it == registry().end() || !it->second.level) return nullptr;
    // A copy: the constructor may register gameplays while it runs.
    const LevelConstructor make = it->second.level;
    return make(std::move(map), record);
}

std::string Gameplays::musicOf(const std::string& gameplay) {
    auto it = registry().find(gameplay);
    // An unknown gameplay and one with empty music both fall through to the derived tag: "Quizz"
    // gives "game_music_quizz".
    if (it != registry().end() && !it->second.music.empty()) return it->second.music;
    std::string lower = gameplay;
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // unsigned cast.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return MUSIC_PREFIX + lower;
}

}  // namespace app
