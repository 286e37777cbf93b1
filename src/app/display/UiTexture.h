#pragma once

#include <memory>
#include <string>

namespace engine {
class Texture;
}

namespace app {

/// A texture of the loaded atlases by name; a name the store lacks is a
/// programming error (the screen's asset list misses it) and throws
/// std::runtime_error naming it.
std::shared_ptr<engine::Texture> uiTexture(const std::string& name);

}  // namespace app
