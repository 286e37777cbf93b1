/*
 * Puts the application directory in front of queued paths and runs load requests one after another
 * on the engine's store. A request either starts at once or joins a waiting list; when the running
 * load reports a ratio of 1, its callback runs first and the oldest waiting request starts after
 * it. Under virtual time a frame task also pumps the store in real time. Lookups and removals go
 * straight to the store by name.
 */
#include "app/game/StoreAssets.h"

#include "engine/assets/AssetStore.h"
#include "engine/assets/TextureAtlas.h"
#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"

#include <SDL.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace app {

namespace fs = std::filesystem;

StoreAssets::StoreAssets(std::shared_ptr<engine::AssetStore> store, std::string appDir)
    : _store(std::move(store)), _appDir(std::move(appDir)) {}

StoreAssets::~StoreAssets() {
    // The progress callback captures this object, so the lifetime ends first; a later report from
    // the store then touches no member.
    _lifetime.end();
    if (_settleTask && engine::Runtime::current()) engine::Runtime::current()->removeFrameTask(_settleTask);
}

bool StoreAssets::hasSound(const std::string& name) const {
    return _store->getSound(name) != nullptr;
}
bool StoreAssets::hasTextureAtlas(const std::string& name) const {
    return _store->getTextureAtlas(name) != nullptr;
}
bool StoreAssets::hasTexture(const std::string& name) const {
    return _store->getTexture(name) != nullptr;
}

framework::SoundRef StoreAssets::getSound(const std::string& name) const {
    auto sound = _store->getSound(name);
    return sound ? framework::SoundRef(sound) : framework::SoundRef();
}

void StoreAssets::enqueue(const std::string& path, bool mipmap) {
    engine::AssetOptions options;
    options.mipmaps = mipmap;
    _store->enqueue(_appDir + path, options);
}

void StoreAssets::loadQueue(std::function<void(double)> onProgress) {
    if (_store->isLoading() || _handingOver) {
        // Its files are queued already; they load once the running load is over.
        _waiting.push_back(std::move(onProgress));
        return;
    }
    start(std::move(onProgress));
}

void StoreAssets::start(std::function<void(double)> onProgress) {
    _store->loadQueue([this, owner = _lifetime.token(), onProgress = std::move(onProgress)](double ratio) {
        // Ratios below 1 are simply passed on. Once this object is gone the caller still receives
        // every ratio, but the hand-over below is skipped.
        if (!owner.alive() || ratio < 1) {
            if (owner.alive()) _progressed = true;
            if (onProgress) onProgress(ratio);
            return;
        }
        _progressed = true;
        // A load asked for while the end is told waits behind those already waiting.
        _handingOver = true;
        try {
            if (onProgress) onProgress(ratio);
        } catch (...) {
            // Without this, a throwing callback would leave the flag set and later requests would
            // queue behind a hand-over that has already ended.
            if (owner.alive()) _handingOver = false;
            throw;
        }
        // The callback may have destroyed this object, so the lifetime is checked again before
        // members are used.
        if (!owner.alive()) return;
        _handingOver = false;
        startNextWaiting();
    });
    engine::Runtime* runtime = engine::Runtime::current();
    // The task is added by the first load under virtual time and kept for later loads until
    // destruction.
    if (runtime && runtime->virtualTime() && !_settleTask) {
        _settleTask = runtime->addFrameTask([this] { settle(); }, _lifetime.token());
    }
}

void StoreAssets::startNextWaiting() {
    if (_waiting.empty() || _store->isLoading()) return;
    // Taken off the list before it starts, so that a load ending inside start() finds the next
    // request at the front.
    auto next = std::move(_waiting.front());
    _waiting.pop_front();
    start(std::move(next));
}

void StoreAssets::settle() {
    if (!_store->isLoading() || _store->isPaused()) return;
    // The progress callback sets this again, which ends the loop below at the first reported
    // ratio.
    _progressed = false;
    const Uint64 start = SDL_GetTicks64();
    // The limit is measured in real milliseconds, 5 * 1000 = 5000; after that the frame goes on
    // even without progress.
    while (!_progressed && _store->isLoading() && !_store->isPaused() &&
           static_cast<double>(SDL_GetTicks64() - start) < SETTLE_SECONDS * 1000) {
        _store->update();
        if (!_progressed) SDL_Delay(1);
    }
}

void StoreAssets::removeSound(const std::string& name) {
    _store->removeSound(name);
}
void StoreAssets::removeTextureAtlas(const std::string& name) {
    _store->removeTextureAtlas(name);
}
void StoreAssets::removeTexture(const std::string& name) {
    _store->removeTexture(name);
}

void StoreAssets::enqueueFontDirectory(const std::string& path) {
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(_appDir + path, ec))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    // A directory that cannot be opened gives an empty list and this warning instead of an
    // exception.
    if (ec) engine::Log::warning("Assets: cannot list " + _appDir + path + ": " + ec.message());
    // Directory iteration has no specified order; sorting makes the queue order repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        engine::AssetOptions options;
        std::string ext = fs::path(f).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        // Font pages are drawn for their own scale: textures with mipmaps at scale 1.
        if (ext == ".png") {
            options.scale = 1;
            options.mipmaps = true;
        }
        _store->enqueue(_appDir + path + "/" + f, options);
    }
}

void StoreAssets::enqueueDirectory(const std::string& path) {
    _store->enqueue(_appDir + path);
}

void StoreAssets::pauseLoading() {
    _store->pause();
}
void StoreAssets::resumeLoading() {
    _store->resume();
}
bool StoreAssets::loadingPaused() const {
    return _store->isPaused();
}

std::shared_ptr<engine::Texture> StoreAssets::getTexture(const std::string& name) const {
    return _store->getTexture(name);
}

std::optional<nlohmann::json> StoreAssets::getObject(const std::string& name) const {
    auto object = _store->getObject(name);
    if (!object) return std::nullopt;
    return *object;
}

}  // namespace app
