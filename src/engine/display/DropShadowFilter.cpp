/*
 * Draws a soft shadow under an object by working on its rendered pixels in place. process copies
 * out the alpha channel, blurs it with repeated box passes along rows and columns, then shifts,
 * tints and composites it beneath the original colours. Options are in stage units and are
 * multiplied by scale to get pixels; margin reports the extra room in stage units.
 */
#include "engine/display/DropShadowFilter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {
// One box-blur pass along a line of alpha values (radius in pixels), three passes approach a gaussian.
void boxBlur(std::vector<float>& line, std::vector<float>& tmp, int radius) {
    if (radius <= 0) return;
    const int n = static_cast<int>(line.size());
    tmp.assign(n, 0);
    float sum = 0;
    const float inv = 1.0f / (2 * radius + 1);
    // The window starts centred on the first pixel. Pixels beyond the ends count as 0 but the
    // divisor stays the full width, so alpha fades at the borders. Radius 1 turns 0 0 1 0 0 into 0
    // 1/3 1/3 1/3 0.
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? line[i] : 0;
    for (int i = 0; i < n; ++i) {
        tmp[i] = sum * inv;
        // One value leaves and one enters per step, so the cost does not grow with the radius.
        int out = i - radius, in = i + radius + 1;
        if (out >= 0) sum -= line[out];
        if (in < n) sum += line[in];
    }
    line.swap(tmp);
}
}  // namespace

float DropShadowFilter::margin() const {
    return std::max(_options.blurX, _options.blurY) + std::abs(_options.distance);
}

void DropShadowFilter::process(SDL_Surface* pixels, float scale) {
    const int w = pixels->w, h = pixels->h;
    auto* p = static_cast<std::uint8_t*>(pixels->pixels);
    // A separate copy is needed because the last loop overwrites pixels whose alpha other
    // positions still have to read.
    std::vector<float> alpha(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            alpha[static_cast<size_t>(y) * w + x] = p[y * pixels->pitch + x * 4 + 3] / 255.0f;
    }
    // A blur of B units spreads over about B/2 on each side, in three box passes.
    const int rx = std::max(0, static_cast<int>(std::lround(_options.blurX * scale / 6)));
    // Blur 6 at scale 2 gives a radius of 2 pixels; three passes reach 6 pixels, or 3 units. A
    // radius of 0 leaves that axis sharp.
    const int ry = std::max(0, static_cast<int>(std::lround(_options.blurY * scale / 6)));
    std::vector<float> line, tmp;
    for (int pass = 0; pass < 3; ++pass) {
        line.resize(w);
        for (int y = 0; y < h; ++y) {
            std::copy_n(alpha.begin() + static_cast<long>(y) * w, w, line.begin());
            boxBlur(line, tmp, rx);
            std::copy_n(line.begin(), w, alpha.begin() + static_cast<long>(y) * w);
        }
        line.resize(h);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) line[y] = alpha[static_cast<size_t>(y) * w + x];
            boxBlur(line, tmp, ry);
            for (int y = 0; y < h; ++y) alpha[static_cast<size_t>(y) * w + x] = line[y];
        }
    }
    const int dx = static_cast<int>(std::lround(std::cos(_options.angle) * _options.distance * scale));
    const int dy = static_cast<int>(std::lround(std::sin(_options.angle) * _options.distance * scale));
    const float sr = ((_options.color >> 16) & 0xff), sg = ((_options.color >> 8) & 0xff),
                sb = (_options.color & 0xff);
    const float k = _options.alpha * _options.strength;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Looks backwards: the shadow seen here comes from the pixel one offset earlier.
            int sx = x - dx, sy = y - dy;
            float sa = (sx >= 0 && sy >= 0 && sx < w && sy < h)
                           ? std::min(1.0f, alpha[static_cast<size_t>(sy) * w + sx] * k)
                           : 0;
            std::uint8_t* px = p + y * pixels->pitch + x * 4;
            float oa = px[3] / 255.0f;
            // Object over shadow ("over" in straight alpha).
            float ra = oa + sa * (1 - oa);
            // Nothing covers this pixel, and dividing by ra below would be a division by zero.
            if (ra <= 0) {
                px[0] = px[1] = px[2] = px[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                float sc = c == 0 ? sr : c == 1 ? sg : sb;
                // A white object at alpha 0.5 over a black shadow at 0.5 has ra 0.75 and colour
                // 255 * 0.5 / 0.75 = 170.
                float v = (px[c] * oa + sc * sa * (1 - oa)) / ra;
                px[c] = static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
            px[3] = static_cast<std::uint8_t>(std::clamp(ra * 255 + 0.5f, 0.0f, 255.0f));
        }
    }
}

}  // namespace engine
