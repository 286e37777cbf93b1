#pragma once

#include <memory>

#include "app/game/geography/IElementAssetQueue.h"

namespace framework {
class ILoaderAssets;
}

namespace app {

/// Element pictures go through the game's asset store: queued with mipmaps (they are shown well
/// below their size on the map) and loaded with the store's own progress.
class LoaderAssetsElementQueue : public IElementAssetQueue {
public:
    explicit LoaderAssetsElementQueue(std::shared_ptr<framework::ILoaderAssets> assets)
        : _assets(std::move(assets)) {}

    void enqueue(const std::string& path) override;
    void loadQueue(std::function<void(double)> onProgress) override;

private:
    std::shared_ptr<framework::ILoaderAssets> _assets;
};

}  // namespace app
