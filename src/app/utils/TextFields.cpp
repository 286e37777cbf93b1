/*
 * Builds a ready-to-place text field: the format comes first, then the field, its name and its
 * touch setting.
 */
#include "app/utils/TextFields.h"

#include "framework/utils/FM.h"
#include "framework/utils/T.h"

#include "engine/text/TextField.h"

namespace app {

std::shared_ptr<engine::DisplayObject> makeText(float width, float height, const std::string& text,
                                                const std::string& bitmapFont, float size,
                                                std::uint32_t color, const std::string& name) {
    engine::TextFormat format;
    // `bitmapFont` is a request to FM, so the face really used may differ.
    format.font = framework::FM::instance().getFont(bitmapFont);
    format.size = size;
    format.color = color;
    auto field = std::make_shared<engine::TextField>(width, height, text, format);
    field->setName(name);
    field->setTouchable(false);
    // The language is read once, here: a later change doesn't alter fields already built.
    if (framework::FM::instance().getLanguage() == "zh") framework::T::applyNativeDropShadow(*field);
    return field;
}

}  // namespace app
