#pragma once

#include "framework/sound/SoundRef.h"

#include <functional>
#include <string>

namespace framework {

/// What the screen loader needs of the asset store. Paths are relative to the
/// application directory; names are asset names (file names without extension).
class ILoaderAssets {
public:
    virtual ~ILoaderAssets() = default;
    virtual bool hasSound(const std::string& name) const = 0;
    virtual bool hasTextureAtlas(const std::string& name) const = 0;
    virtual bool hasTexture(const std::string& name) const = 0;
    virtual SoundRef getSound(const std::string& name) const = 0;
    virtual void enqueue(const std::string& path, bool mipmap) = 0;
    /// Loads the queue, reporting progress 0..1; reaches exactly 1 once (at once
    /// for an empty queue).
    virtual void loadQueue(std::function<void(double)> onProgress) = 0;
    virtual void removeSound(const std::string& name) = 0;
    virtual void removeTextureAtlas(const std::string& name) = 0;
    virtual void removeTexture(const std::string& name) = 0;
};

}  // namespace framework
