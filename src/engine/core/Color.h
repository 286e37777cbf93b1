#pragma once

#include <cstdint>

namespace engine {

/// Colours are 0xRRGGBB (no alpha); alpha is a separate float 0..1 where one is needed.
namespace Color {
constexpr std::uint32_t WHITE = 0xffffff;
constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint8_t red(std::uint32_t c) {
    return (c >> 16) & 0xff;
}
constexpr std::uint8_t green(std::uint32_t c) {
    return (c >> 8) & 0xff;
}
constexpr std::uint8_t blue(std::uint32_t c) {
    return c & 0xff;
}
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return ((r & 0xff) << 16) | ((g & 0xff) << 8) | (b & 0xff);
}
}  // namespace Color

}  // namespace engine
