/*
 * Forwards the geography service's picture requests to the asset store, which holds the queue; no
 * path is kept here.
 */
#include "app/game/geography/LoaderAssetsElementQueue.h"

#include "framework/utils/ILoaderAssets.h"

namespace app {

void LoaderAssetsElementQueue::enqueue(const std::string& path) {
    _assets->enqueue(path, true);
}

void LoaderAssetsElementQueue::loadQueue(std::function<void(double)> onProgress) {
    _assets->loadQueue(std::move(onProgress));
}

}  // namespace app
