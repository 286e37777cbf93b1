#pragma once

#include "app/game/IGameAssets.h"

#include "engine/core/Lifetime.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class AssetStore;
}

namespace app {

/// The game's asset store: the engine's, on paths below the application directory. Loads asked for
/// while another one runs (a screen change while a question's pictures load) wait for it and then run
/// in turn, each with the files queued before it was asked for; the engine's store never sees two.
class StoreAssets : public IGameAssets {
public:
    /// `appDir` ends with "/".
    StoreAssets(std::shared_ptr<engine::AssetStore> store, std::string appDir);
    /// Waits at most this long in one frame for a step of a headless load.
    static constexpr double SETTLE_SECONDS = 5;

    ~StoreAssets() override;

    bool hasSound(const std::string& name) const override;
    bool hasTextureAtlas(const std::string& name) const override;
    bool hasTexture(const std::string& name) const override;
    framework::SoundRef getSound(const std::string& name) const override;
    void enqueue(const std::string& path, bool mipmap) override;
    void loadQueue(std::function<void(double)> onProgress) override;
    void removeSound(const std::string& name) override;
    void removeTextureAtlas(const std::string& name) override;
    void removeTexture(const std::string& name) override;

    void enqueueFontDirectory(const std::string& path) override;
    void enqueueDirectory(const std::string& path) override;
    void pauseLoading() override;
    void resumeLoading() override;
    bool loadingPaused() const override;
    std::shared_ptr<engine::Texture> getTexture(const std::string& name) const override;
    std::optional<nlohmann::json> getObject(const std::string& name) const override;

    engine::AssetStore& store() const { return *_store; }

private:
    std::shared_ptr<engine::AssetStore> _store;
    std::string _appDir;
    // Under virtual time (headless runs) frames take no real time while the store's workers do:
    // each frame then waits until the load has moved on, so a script sees a load progress.
    bool _progressed = false;
    int _settleTask = 0;
    // Ties the store's progress callback (the store is shared and may outlive us) and the frame task.
    engine::Lifetime _lifetime;
    /// Loads asked for while one runs, in order.
    std::deque<std::function<void(double)>> _waiting;
    /// True while a load's end is being told: a load asked for then waits its turn.
    bool _handingOver = false;
    void settle();
    void start(std::function<void(double)> onProgress);
    void startNextWaiting();
};

}  // namespace app
