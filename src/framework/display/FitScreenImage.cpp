/*
 * Computes one scale and an offset from the zone and picture sizes, then applies them once at
 * construction; a later change of the stage size does not refit the image.
 */
#include "framework/display/FitScreenImage.h"

#include "framework/display/Half.h"

#include "engine/render/Texture.h"

namespace framework {

FitScreenImage::Placement FitScreenImage::place(double W, double H, double w, double h, bool fill) {
    Placement p{1, 0, 0};
    // Guards the divisions below: an empty zone or picture keeps scale 1 at the origin.
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return p;
    // Cover: the zone is flatter than the picture -> match widths; fit: the reverse.
    const bool matchWidth = fill ? (H / W < h / w) : (H / W > h / w);
    // For an 800 x 600 zone and a 400 x 400 picture, fill gives scale 2 and y -100; fit gives
    // scale 1.5 and x 100.
    const double scale = matchWidth ? W / w : H / h;
    p.scale = static_cast<float>(scale);
    p.x = static_cast<float>(half(W - w * scale));
    p.y = static_cast<float>(half(H - h * scale));
    return p;
}

FitScreenImage::FitScreenImage(std::shared_ptr<engine::Texture> texture, double stageWidth,
                               double stageHeight, bool fill)
    : engine::Image(std::move(texture)) {
    const Placement p = place(stageWidth, stageHeight, quadWidth(), quadHeight(), fill);
    setScale(p.scale);
    setPosition(p.x, p.y);
}

FitScreenImage::~FitScreenImage() = default;

}  // namespace framework
