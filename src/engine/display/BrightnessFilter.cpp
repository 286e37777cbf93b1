#include "engine/display/BrightnessFilter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

void BrightnessFilter::process(SDL_Surface* pixels, float) {
    // Straight alpha: the offset applies to the colour, the alpha stays (transparent stays transparent).
    const int offset = static_cast<int>(std::lround(std::clamp(_brightness, -1.0f, 1.0f) * 255));
    if (offset == 0) return;
    auto* p = static_cast<std::uint8_t*>(pixels->pixels);
    for (int y = 0; y < pixels->h; ++y) {
        std::uint8_t* row = p + y * pixels->pitch;
        for (int x = 0; x < pixels->w * 4; x += 4) {
            for (int c = 0; c < 3; ++c)
                row[x + c] = static_cast<std::uint8_t>(std::clamp(row[x + c] + offset, 0, 255));
        }
    }
}

}  // namespace engine
