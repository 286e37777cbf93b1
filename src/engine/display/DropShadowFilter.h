#pragma once

#include <cstdint>

#include "engine/display/FragmentFilter.h"

namespace engine {

/// Options of a drop shadow; the defaults are the system-font text shadow (black, 6 x 6 blur, 1.5).
struct DropShadowOptions {
    float distance = 0;       ///< stage units
    float angle = 0.785398f;  ///< radians
    std::uint32_t color = 0x000000;
    float alpha = 1;
    float blurX = 6;  ///< stage units
    float blurY = 6;
    float strength = 1.5f;  ///< multiplies the shadow's alpha
};

/// A blurred, tinted copy of the object's alpha drawn under it.
class DropShadowFilter : public FragmentFilter {
public:
    explicit DropShadowFilter(DropShadowOptions options = {}) : _options(options) {}
    const DropShadowOptions& options() const { return _options; }
    float margin() const override;
    void process(SDL_Surface* pixels, float scale) override;

private:
    DropShadowOptions _options;
};

}  // namespace engine
