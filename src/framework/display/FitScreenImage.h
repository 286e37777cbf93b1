#pragma once

#include "engine/display/Image.h"

#include <memory>

namespace framework {

/// A texture scaled to cover (fill) or to fit inside the zone (0, 0) ..
/// (stageWidth, stageHeight), keeping its aspect ratio, and centred with the
/// game's integer halving.
class FitScreenImage : public engine::Image {
public:
    /// Where a picture of w x h lands in a zone of W x H.
    struct Placement {
        float scale;
        float x;
        float y;
    };
    static Placement place(double W, double H, double w, double h, bool fill);

    FitScreenImage(std::shared_ptr<engine::Texture> texture, double stageWidth, double stageHeight,
                   bool fill = true);
    ~FitScreenImage() override;
};

}  // namespace framework
