/*
 * Puts a text label on a KelvoButton made from the caller's texture.
 */
#include "app/display/ButtonText.h"

#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "engine/render/Texture.h"

namespace app {

ButtonText::ButtonText(std::shared_ptr<engine::Texture> texture, const std::string& text)
    : framework::KelvoButton(std::move(texture)) {
    // The label box takes the size of the button itself.
    setLabel(makeText(width(), height(), text, Fonts::simplyfont_title, TEXT_SIZE, TEXT_COLOR, "label"));
}

ButtonText::~ButtonText() = default;

}  // namespace app
