#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

class EndPanelTop;
class Level;
class Map;

/// The gameplays a level record may name in its `gameplay` ("Drag", "Quizz", "Precision"): for each,
/// the constructor of its level class (`gameplay` + "Level", built with the map view and the record),
/// its summary panel for the end-of-level popup and its music. The game's own gameplays are listed
/// once, in Gameplays.cpp; adding one is one line there.
class Gameplays {
public:
    using LevelConstructor =
        std::function<std::shared_ptr<Level>(std::shared_ptr<Map> map, nlohmann::json& record)>;
    using PanelConstructor = std::function<std::shared_ptr<EndPanelTop>(Level& level)>;

    struct Gameplay {
        LevelConstructor level;
        /// Its summary panel ("QuizzLevelEndPanelTop"); none leaves the popup's panel slot empty.
        PanelConstructor panel{};
        /// Its music; empty: "game_music_" + the gameplay in lower case.
        std::string music{};
    };

    static constexpr const char* MUSIC_PREFIX = "game_music_";

    Gameplays() = delete;

    /// Registers (or replaces) a gameplay, its panel with it.
    static void add(const std::string& gameplay, Gameplay entry);
    /// Forgets a gameplay and its panel (tests that registered one of their own).
    static void remove(const std::string& gameplay);
    static bool has(const std::string& gameplay);
    static std::vector<std::string> names();
    /// A new level of the gameplay, or null when it names none (or its constructor gives none).
    static std::shared_ptr<Level> create(const std::string& gameplay, std::shared_ptr<Map> map,
                                         nlohmann::json& record);
    /// The tag of the gameplay's music.
    static std::string musicOf(const std::string& gameplay);

    /// The constructor of a level class: `Gameplays::constructor<QuizzLevel>()`.
    template <class L>
    static LevelConstructor constructor() {
        return [](std::shared_ptr<Map> map, nlohmann::json& record) -> std::shared_ptr<Level> {
            return std::make_shared<L>(std::move(map), record);
        };
    }
    /// The constructor of a summary panel class: `Gameplays::panel<QuizzLevelEndPanelTop>()`.
    template <class P>
    static PanelConstructor panel() {
        return [](Level& level) -> std::shared_ptr<EndPanelTop> { return std::make_shared<P>(level); };
    }
};

}  // namespace app
