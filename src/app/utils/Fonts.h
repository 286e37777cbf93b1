#pragma once

#include <array>

namespace app {

/// The game's bitmap font names (the face names of the fonts directory).
class Fonts {
public:
    Fonts() = delete;
    /// Titles, buttons, alerts, most texts.
    static constexpr const char* simplyfont_title = "simplyfont_title";
    /// Descriptions and small texts.
    static constexpr const char* simply_font = "simply_font";
    /// The version number on the title screen.
    static constexpr const char* mini = "mini";
    /// Every face the game writes with; each is the descriptor "<face>.fnt" of the fonts directory.
    static constexpr std::array<const char*, 3> FACES{simplyfont_title, simply_font, mini};
};

}  // namespace app
