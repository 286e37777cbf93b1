#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class DisplayObject;
}

namespace app {

/// A text field of `width` x `height` in the font FM chooses for the bitmap font
/// `bitmapFont`, centred, with the native drop shadow when the language is "zh".
std::shared_ptr<engine::DisplayObject> makeText(float width, float height, const std::string& text,
                                                const std::string& bitmapFont, float size,
                                                std::uint32_t color, const std::string& name);

}  // namespace app
