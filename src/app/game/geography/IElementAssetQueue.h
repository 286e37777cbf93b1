#pragma once

#include <functional>
#include <string>

namespace app {

/// The part of the asset store that the geography service uses to load element pictures.
class IElementAssetQueue {
public:
    virtual ~IElementAssetQueue() = default;
    /// Queues a picture file; `path` is relative to the application directory
    /// ("textures/1x/game/flags/japan_flag.png"). The store registers it under its base name.
    virtual void enqueue(const std::string& path) = 0;
    /// Loads everything queued; `onProgress` receives 0..1 on the UI thread and reaches 1 once at
    /// the end, also when the queue is empty.
    virtual void loadQueue(std::function<void(double)> onProgress) = 0;
};

}  // namespace app
