/*
 * Builds the next button by handing its texture to the KelvoButton base.
 */
#include "app/display/ButtonNext.h"

#include "app/display/UiTexture.h"

#include "engine/render/Texture.h"

namespace app {

ButtonNext::ButtonNext() : framework::KelvoButton(uiTexture(TEXTURE)) {}

ButtonNext::~ButtonNext() = default;

}  // namespace app
