#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

/// Decompresses a zlib stream (RFC 1950/1951), checking its Adler-32. Throws std::runtime_error on
/// corrupt data or when the output would exceed `maxOutput` bytes.
std::string inflateZlib(const std::uint8_t* data, std::size_t size, std::size_t maxOutput);

}  // namespace engine
