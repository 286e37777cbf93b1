#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace framework {
class ScrollingBG;
}

namespace app {

/// The endless scrolling background of a result screen, from a texture of the game
/// screen's atlas. Shown over other assets (a minigame's), where that atlas is not
/// loaded, it is a plain row of `fallbackColor` instead (logged), never a crash.
std::shared_ptr<framework::ScrollingBG> makeResultBackground(const std::string& texture,
                                                             std::uint32_t fallbackColor);

}  // namespace app
