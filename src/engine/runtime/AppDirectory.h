#pragma once

#include <string>
#include <vector>

namespace engine {

/// Where the game's application directory (textures/, audio/, fonts/, data/...) lies, seen from the
/// executable: beside it (the build tree, a copied folder), else at the install's data directory
/// relative to it (bin/../share/mundora, so an installed tree works under any prefix and after a move),
/// else at the data directory compiled in. Never a path of the build tree for an installed program.
class AppDirectory {
public:
    AppDirectory() = delete;

    /// The file that tells an application directory from any other directory.
    static constexpr const char* MARKER = "data/game/levels/levels.json";

    /// The places looked at, in order, for an executable in `exeDir`: exeDir itself, exeDir joined with
    /// the compiled-in relative data path, the compiled-in absolute data path.
    static std::vector<std::string> candidates(const std::string& exeDir);
    /// The first of `places` that holds MARKER; else the first that holds a data/ directory (a damaged
    /// install still names its own directory in the game's messages); else the first place. With a
    /// trailing '/'; "./" for no place at all.
    static std::string choose(const std::vector<std::string>& places);
    /// choose(candidates(exeDir)).
    static std::string find(const std::string& exeDir);
};

}  // namespace engine
