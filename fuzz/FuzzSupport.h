#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace fuzz {

/// The log stays silent and holds nothing from one input to the next (it keeps every line it is
/// given, which would grow without end over a million inputs).
inline void quietLog() {
    static const bool muted = [] {
        engine::Log::setEcho(false);
        return true;
    }();
    (void)muted;
    engine::Log::clear();
}

/// A property of the reader does not hold: a finding, as a crash would be.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) broken(what);
}

}  // namespace fuzz
