#pragma once

#include "engine/display/FragmentFilter.h"

namespace engine {

/// Colour-matrix brightness: adds brightness x 255 to each colour channel (-1..1; 1 makes the object
/// white, keeping its alpha).
class BrightnessFilter : public FragmentFilter {
public:
    explicit BrightnessFilter(float brightness = 0) : _brightness(brightness) {}
    float brightness() const { return _brightness; }
    void setBrightness(float b) {
        if (b == _brightness) return;
        _brightness = b;
        Redraw::request();
    }
    bool isIdentity() const override { return _brightness == 0; }
    void process(SDL_Surface* pixels, float scale) override;

private:
    float _brightness;
};

}  // namespace engine
