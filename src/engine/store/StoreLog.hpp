/*
 * Writes one message and a newline to stderr on each call.
 */
#pragma once

#include <cstdio>
#include <string>

namespace engine {

inline void storeLog(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace engine
