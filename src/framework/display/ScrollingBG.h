#pragma once

#include "framework/display/RepeatBackground.h"

namespace framework {

/// A row of tiles with one more copy, moving sideways by one unit per frame for
/// ever (to the right when positiveScroll) and wrapping every tile width.
class ScrollingBG : public RepeatBackground {
public:
    ScrollingBG(std::shared_ptr<engine::Texture> trunkTexture, double stageWidth, double stageHeight,
                bool positiveScroll = true);
    ~ScrollingBG() override;

    bool positiveScroll() const { return _positiveScroll; }
    /// One frame of scrolling.
    void step();

private:
    bool _positiveScroll;
};

}  // namespace framework
