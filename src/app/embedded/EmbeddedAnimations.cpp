/*
 * Turns a mode and an index into the bytes of a packed skeleton file. The mode's list gives the
 * bare file name, which is compared with the entry names of the data set for this table's scale,
 * and the bytes of the entry found are copied out. The data set is held by reference and searched
 * anew on each call.
 */
#include "app/embedded/EmbeddedAnimations.h"

#include "app/embedded/EmbeddedData.h"
#include "app/game/GlobalContent.h"

#include <stdexcept>

namespace app {

namespace {

// The packed files sit below "skeletons/" with the scale as a directory
// ("skeletons/1x/teacher.png") or a suffix ("skeletons/teacher_1x.png").
bool matches(const std::string& entry, const std::string& file, const std::string& scale) {
    // Past this check the entry has at least one slash, so the search for the last one cannot
    // fail.
    if (entry.rfind("skeletons/", 0) != 0) return false;
    const auto slash = entry.rfind('/');
    std::string base = entry.substr(slash + 1);
    // Only the last dot starts the extension, so "teacher_0.5x.png" becomes "teacher_0.5x" with
    // its scale whole.
    const auto dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    const std::string dir = entry.substr(0, slash + 1);
    // The directory keeps its final slash so that "skeletons/1x/" contains "/1x/". Names are
    // compared whole: "teacher" does not pick up "teacher_male".
    if (base == file && dir.find("/" + scale + "/") != std::string::npos) return true;
    return base == file + "_" + scale || base == file + "@" + scale;
}

}  // namespace

EmbeddedAnimations::EmbeddedAnimations(const EmbeddedData& data, std::string scaleDirectory)
    : _data(data), _scaleDirectory(std::move(scaleDirectory)) {
    _files[GlobalContent::MODE_GAME] = GAME_FILES;
}

std::string EmbeddedAnimations::entryName(const std::string& mode, int index) const {
    auto it = _files.find(mode);
    if (it == _files.end() || index < 0 || index >= static_cast<int>(it->second.size())) return {};
    // When several entries match, the first in table order wins.
    for (const auto& name : _data.names())
        if (matches(name, it->second[index], _scaleDirectory)) return name;
    return {};
}

std::vector<unsigned char> EmbeddedAnimations::getAnimation(const std::string& mode, int index) const {
    auto it = _files.find(mode);
    if (it == _files.end()) throw std::runtime_error("No embedded animations for the mode " + mode);
    // The bounds are checked here as well as in entryName(), which returns an empty name for a bad
    // index; the message below then indexes the list without risk of overrunning it.
    if (index < 0 || index >= static_cast<int>(it->second.size()))
        throw std::runtime_error("No embedded animation " + std::to_string(index) + " for the mode " + mode);
    const std::string entry = entryName(mode, index);
    if (entry.empty())
        throw std::runtime_error("The packed skeleton file " + it->second[index] + " (" + _scaleDirectory +
                                 ") is missing from the program");
    auto bytes = _data.bytes(entry);
    return {bytes.begin(), bytes.end()};
}

}  // namespace app
