#pragma once

#include "framework/display/KelvoButton.h"

#include <cstdint>
#include <memory>
#include <string>

namespace app {

/// A button on a given texture with a white label in the title font, size 30.
class ButtonText : public framework::KelvoButton {
public:
    static constexpr float TEXT_SIZE = 30;
    static constexpr std::uint32_t TEXT_COLOR = 0xFFFFFF;

    ButtonText(std::shared_ptr<engine::Texture> texture, const std::string& text);
    ~ButtonText() override;
};

}  // namespace app
