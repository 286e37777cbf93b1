/*
 * Sets up a fitted backdrop once, in its constructor; the removal listener is tied to the object's
 * own lifetime token because it captures this, and it disposes the picture.
 */
#include "framework/display/BackgroundImage.h"

#include "engine/core/Event.h"

namespace framework {

BackgroundImage::BackgroundImage(std::shared_ptr<engine::Texture> texture, double stageWidth,
                                 double stageHeight, bool opaque, bool fill)
    : FitScreenImage(std::move(texture), stageWidth, stageHeight, fill) {
    setTouchable(false);
    if (opaque) setBlendMode(engine::BlendMode::None);
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE, [this](engine::Event&) { dispose(); }, lifetime());
}

BackgroundImage::~BackgroundImage() = default;

}  // namespace framework
