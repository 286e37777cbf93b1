#pragma once

#include <string>
#include <vector>

namespace mascots_test {

struct Character {
    const char* file;
    const char* armature;
    std::vector<std::string> animations;
};
// The five characters the game builds, with the animations their callers play.
inline const Character CHARACTERS[] = {
    {"teacher", "blimboTeacher", {"idle", "laughing", "shocked"}},
    {"teacher_male", "blimboTeacher_male", {"idle", "laughing", "shocked"}},
    {"baseball", "blimboBaseball", {"idle", "throw"}},
    {"savanna", "zedidoDavanna", {"idle", "dance"}},
    {"corrida", "blimboCorrida", {"idle", "throw", "land"}},
};

}  // namespace mascots_test
