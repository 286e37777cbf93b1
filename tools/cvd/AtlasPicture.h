#pragma once

#include <string>

namespace atlas {
class Image;
}

namespace cvd {

/// One picture of a built atlas, put back on its whole frame (the trimmed transparent margins
/// restored), so that two pictures drawn on the same canvas line up as the game places them.
/// `appDir` is the application directory, `atlas` e.g. "game/game", `scale` "1" or "0.5".
/// Throws std::runtime_error naming the atlas when the picture or its files are missing.
atlas::Image atlasPicture(const std::string& appDir, const std::string& atlas, const std::string& scale,
                          const std::string& name);

}  // namespace cvd
