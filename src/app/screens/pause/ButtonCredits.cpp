/*
 * A button whose look is one fixed UI texture; what a tap does is left to its user.
 */
#include "app/screens/pause/ButtonCredits.h"

#include "app/display/UiTexture.h"

#include "engine/render/Texture.h"

namespace app {

ButtonCredits::ButtonCredits() : framework::KelvoButton(uiTexture(TEXTURE)) {
    setName("creditsButton");
}

ButtonCredits::~ButtonCredits() = default;

}  // namespace app
