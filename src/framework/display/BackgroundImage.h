#pragma once

#include "framework/display/FitScreenImage.h"

namespace framework {

/// A full-stage picture behind a screen: fitted like FitScreenImage, never
/// touched, drawn without blending when opaque, disposed when it leaves the stage.
class BackgroundImage : public FitScreenImage {
public:
    BackgroundImage(std::shared_ptr<engine::Texture> texture, double stageWidth, double stageHeight,
                    bool opaque = true, bool fill = true);
    ~BackgroundImage() override;
};

}  // namespace framework
