#pragma once

namespace framework {

/// The game's integer halving of a length: truncated to an integer first, then
/// shifted, so it rounds down (-101.6 gives -51).
inline int half(double value) {
    return static_cast<int>(value) >> 1;
}

}  // namespace framework
