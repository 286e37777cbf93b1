#pragma once

#include <memory>
#include <string>

namespace engine {
class Texture;
}

namespace app {

/// A texture of the loaded atlases by name. A name the store lacks (its file is missing or
/// damaged, which the store has logged with the file's path, or the screen's asset list misses
/// it) gives a warning naming the texture, once per name, and a transparent 1 x 1 picture, so the
/// screen still builds.
std::shared_ptr<engine::Texture> uiTexture(const std::string& name);

}  // namespace app
