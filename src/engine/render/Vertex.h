#pragma once

#include <cstdint>

namespace engine {

/// One vertex as the renderer consumes it: position (device pixels once transformed, local units before),
/// colour with alpha (0..255, multiplied with the texture), and normalised texture coordinates.
/// Laid out exactly like SDL_Vertex so a batch goes to SDL_RenderGeometry without conversion.
struct Vertex {
    float x = 0, y = 0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};

}  // namespace engine
