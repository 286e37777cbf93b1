/*
 * Builds the round return button on its texture; its behaviour comes from KelvoButton.
 */
#include "app/display/ButtonRoundBack.h"

#include "app/display/UiTexture.h"

#include "engine/render/Texture.h"

namespace app {

ButtonRoundBack::ButtonRoundBack() : framework::KelvoButton(uiTexture(TEXTURE)) {}

ButtonRoundBack::~ButtonRoundBack() = default;

}  // namespace app
