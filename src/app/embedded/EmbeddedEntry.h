#pragma once

#include <cstddef>

namespace app {

/// One file compiled into the program by the build's embedding step. The bytes
/// are followed by a zero byte that `size` does not count.
struct EmbeddedEntry {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

/// The table written by the embedding step (the generated source).
extern const EmbeddedEntry EMBEDDED_ENTRIES[];
extern const std::size_t EMBEDDED_ENTRY_COUNT;

}  // namespace app
