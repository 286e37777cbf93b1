#pragma once

#include "framework/utils/ILoaderAssets.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Texture;
}

namespace app {

/// The asset store as the game uses it; paths are relative to the application
/// directory.
class IGameAssets : public framework::ILoaderAssets {
public:
    /// Every file of a directory: PNG files as textures with mipmaps at texture
    /// scale 1, the other files (font descriptors) as they are.
    virtual void enqueueFontDirectory(const std::string& path) = 0;
    /// Every file of a directory, by kind.
    virtual void enqueueDirectory(const std::string& path) = 0;
    /// Stops and resumes the loading queue (the application in the background).
    virtual void pauseLoading() = 0;
    virtual void resumeLoading() = 0;
    virtual bool loadingPaused() const = 0;
    virtual std::shared_ptr<engine::Texture> getTexture(const std::string& name) const = 0;
    /// A parsed JSON file by name ("levels"); nullopt when absent.
    virtual std::optional<nlohmann::json> getObject(const std::string& name) const = 0;
};

}  // namespace app
