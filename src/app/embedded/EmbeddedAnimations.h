#pragma once

#include <map>
#include <string>
#include <vector>

namespace app {

class EmbeddedData;

/// One scale's packed skeleton files by mode. Its only mode is "MODE_GAME", whose
/// list holds, in order: teacher, teacher_male, baseball, savanna, corrida.
class EmbeddedAnimations {
public:
    static inline const std::vector<std::string> GAME_FILES{"teacher", "teacher_male", "baseball", "savanna",
                                                            "corrida"};
    static inline const std::vector<std::string> ARMATURES{
        "blimboTeacher", "blimboTeacher_male", "blimboBaseball", "zedidoDavanna", "blimboCorrida"};

    /// The table for a scale directory ("1x" or "0.5x") of a data set (which must
    /// outlive it).
    EmbeddedAnimations(const EmbeddedData& data, std::string scaleDirectory);

    /// A new buffer holding the packed file at `index` of the mode's list. An
    /// unknown mode, an index out of range or a file missing from the program
    /// throws std::runtime_error naming it.
    std::vector<unsigned char> getAnimation(const std::string& mode, int index) const;
    /// The embedded entry of the file at `index` ("" when absent).
    std::string entryName(const std::string& mode, int index) const;

private:
    const EmbeddedData& _data;
    std::string _scaleDirectory;
    std::map<std::string, std::vector<std::string>> _files;
};

}  // namespace app
