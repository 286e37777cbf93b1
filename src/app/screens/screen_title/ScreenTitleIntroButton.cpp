/*
 * Builds a button from a texture and centres its pivot, so that position and scale work around the
 * middle of the picture.
 */
#include "app/screens/screen_title/ScreenTitleIntroButton.h"

#include "framework/display/Half.h"

#include "engine/render/Texture.h"

namespace app {

ScreenTitleIntroButton::ScreenTitleIntroButton(std::shared_ptr<engine::Texture> texture,
                                               const std::string& name)
    : engine::Button(std::move(texture)) {
    setName(name);
    // Measured before a caller adds children.
    setPivotX(static_cast<float>(framework::half(width())));
    setPivotY(static_cast<float>(framework::half(height())));
}

ScreenTitleIntroButton::~ScreenTitleIntroButton() = default;

}  // namespace app
