#pragma once

#include "app/game/IGameAssets.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Sound;
class Texture;
class TextureAtlas;
}  // namespace engine

namespace app {

/// The game's asset store on the engine's textures, atlases and sounds: files
/// below the application directory, loaded a few per frame with their progress.
/// A file that fails is logged with its path and the load goes on.
class DirectoryAssets : public IGameAssets, public std::enable_shared_from_this<DirectoryAssets> {
public:
    static constexpr int FILES_PER_FRAME = 4;

    /// `appDir` ends with "/"; `scale` is the texture scale the files are drawn for.
    DirectoryAssets(std::string appDir, double scale, bool verbose);
    ~DirectoryAssets() override;

    bool hasSound(const std::string& name) const override { return _sounds.count(name) != 0; }
    bool hasTextureAtlas(const std::string& name) const override { return _atlases.count(name) != 0; }
    bool hasTexture(const std::string& name) const override { return _textures.count(name) != 0; }
    framework::SoundRef getSound(const std::string& name) const override;
    void enqueue(const std::string& path, bool mipmap) override;
    void loadQueue(std::function<void(double)> onProgress) override;
    void removeSound(const std::string& name) override { _sounds.erase(name); }
    void removeTextureAtlas(const std::string& name) override { _atlases.erase(name); }
    void removeTexture(const std::string& name) override { _textures.erase(name); }

    void enqueueFontDirectory(const std::string& path) override;
    void enqueueDirectory(const std::string& path) override;
    void pauseLoading() override { _paused = true; }
    void resumeLoading() override { _paused = false; }
    bool loadingPaused() const override { return _paused; }
    /// A single texture, else a region of any loaded atlas.
    std::shared_ptr<engine::Texture> getTexture(const std::string& name) const override;
    std::optional<nlohmann::json> getObject(const std::string& name) const override;

    /// Loads up to `count` queued files and reports progress (the frame task).
    void step(int count = FILES_PER_FRAME);
    bool loading() const { return _loading; }
    std::size_t queued() const { return _queue.size(); }

private:
    struct Item {
        std::string path;
        bool mipmap;
        float scale;
    };
    void load(const Item& item);
    void finish();

    std::string _appDir;
    double _scale;
    bool _verbose;
    std::deque<Item> _queue;
    std::size_t _total = 0;
    std::size_t _done = 0;
    bool _loading = false;
    bool _paused = false;
    int _task = 0;
    std::function<void(double)> _onProgress;
    std::map<std::string, std::shared_ptr<engine::Texture>> _textures;
    std::map<std::string, std::shared_ptr<engine::TextureAtlas>> _atlases;
    std::map<std::string, std::shared_ptr<engine::Sound>> _sounds;
    std::map<std::string, nlohmann::json> _objects;
    std::map<std::string, std::string> _atlasPages;  // atlas name -> image path waiting for its descriptor
};

}  // namespace app
