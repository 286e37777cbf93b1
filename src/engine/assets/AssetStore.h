#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Lifetime.h"

namespace engine {

class BitmapFont;
class ConcreteTexture;
class Sound;
struct TextureOptions;
class Texture;
class TextureAtlas;

/// How a queued file is loaded.
struct AssetOptions {
    float scale = -1;      ///< texture scale (pixels per stage unit); < 0: the store's scale factor
    bool mipmaps = false;  ///< kept for the callers' sake; the SDL renderer draws without mipmaps
};

/// Count and memory of one kind of asset held by the store.
struct AssetKindReport {
    int count = 0;
    std::size_t bytes = 0;
};

struct AssetReport {
    AssetKindReport textures, atlases, sounds, objects, fonts;
    std::size_t totalBytes() const {
        return textures.bytes + atlases.bytes + sounds.bytes + objects.bytes + fonts.bytes;
    }
};

/// Loads and holds the game's assets by name (the file's base name without extension):
/// textures (png, jpg), texture atlases (an image and a TextureAtlas XML of the same name), sounds
/// (ogg, wav, mp3), bitmap fonts (BMFont .fnt paired with their page textures, registered under
/// their face name) and JSON objects. Files are decoded on worker threads and uploaded on the UI
/// thread over frames; a file that fails is logged with its path and the load goes on.
class AssetStore {
public:
    explicit AssetStore(float scaleFactor = 1, bool verbose = false);
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    /// Queues a file, or every file below a directory (sorted, hidden files skipped).
    void enqueue(const std::string& path, AssetOptions options = {});
    int numQueuedAssets() const { return static_cast<int>(_queue.size()); }

    /// Loads the queue. `onProgress` gets ratios from 0 towards 1 on the UI thread, and exactly 1 once,
    /// when everything queued is in the store (or failed). An empty queue reports 1 at once, from
    /// this call. Progress is driven by the runtime's frames (or by update() without a runtime).
    /// Throws std::logic_error when a load is already running.
    void loadQueue(std::function<void(double ratio)> onProgress);
    /// One frame of loading: uploads what the workers decoded (within a time budget) and reports.
    void update();
    /// Pausing stops uploads and progress until resume() (the application in the background).
    void pause() { _paused = true; }
    void resume() { _paused = false; }
    bool isPaused() const { return _paused; }
    bool isLoading() const { return _loading; }
    /// When on, each update() waits for the next file in queue order and lands exactly that one, so
    /// a load takes one frame per file whatever the machine. On by itself under a runtime with virtual
    /// time (headless runs), so they are deterministic.
    void setWaitForDecoding(bool wait) { _waitForDecoding = wait; }
    /// Pictures the workers may hold decoded at once: being decoded, decoded and not yet handled, or
    /// handled and still going to the GPU. Decoding waits for a free place, so decoded pixels never
    /// pile up ahead of the uploads.
    static constexpr int MAX_PICTURES_AHEAD = 2;
    /// Pictures of the load holding such a place now (at most MAX_PICTURES_AHEAD).
    int picturesAhead() const;

    /// A texture, or a region of any loaded atlas, by name; nullptr when absent.
    std::shared_ptr<Texture> getTexture(const std::string& name) const;
    /// Textures and atlas regions whose name starts with `prefix`, sorted by name.
    std::vector<std::shared_ptr<Texture>> getTextures(const std::string& prefix = "") const;
    std::vector<std::string> getTextureNames(const std::string& prefix = "") const;
    std::shared_ptr<TextureAtlas> getTextureAtlas(const std::string& name) const;
    std::shared_ptr<Sound> getSound(const std::string& name) const;
    std::vector<std::string> getSoundNames() const;
    /// A parsed JSON file by base name ("levels"); nullptr when absent.
    std::shared_ptr<const nlohmann::json> getObject(const std::string& name) const;
    std::shared_ptr<BitmapFont> getBitmapFont(const std::string& name) const;

    void addTexture(const std::string& name, std::shared_ptr<Texture> texture);
    void addTextureAtlas(const std::string& name, std::shared_ptr<TextureAtlas> atlas);
    void addSound(const std::string& name, std::shared_ptr<Sound> sound);
    void addObject(const std::string& name, nlohmann::json object);

    /// Removal drops the store's reference: the memory goes once nothing else shows or plays it.
    void removeTexture(const std::string& name);
    void removeTextureAtlas(const std::string& name);
    void removeSound(const std::string& name);
    void removeObject(const std::string& name);
    void removeBitmapFont(const std::string& name);
    /// Removes everything and empties the queue (a running load is abandoned without completion).
    void purge();

    /// What the store holds, by kind.
    AssetReport report() const;
    float scaleFactor() const { return _scaleFactor; }
    bool verbose() const { return _verbose; }
    void setVerbose(bool v) { _verbose = v; }

    /// Kind of a file by extension: "texture", "atlasXml", "font", "sound", "object" or "" (unknown).
    static std::string kindOf(const std::string& path);
    /// The asset name of a path: its base name without the extension.
    static std::string nameOf(const std::string& path);

    struct Job;
    struct Result;
    /// A picture's place among the MAX_PICTURES_AHEAD: taken when a worker starts decoding it, given
    /// back when its pixels are gone (uploaded, dropped, or kept aside for an atlas descriptor).
    class PictureSlot;

private:
    void _startWorkers();
    void _stopWorkers();
    void _worker();
    void _handle(Result& result);
    void _finish();
    /// The end of a load whose textures are all up: the last progress report.
    void _complete();
    /// Options of a texture this load creates: its upload deferred to the frame budget, except
    /// under virtual time (one file a frame, as ever).
    TextureOptions _textureOptions(const Job& job) const;
    /// Keeps a texture whose upload goes in steps, with the place its picture holds until it is up.
    void _queueUpload(const std::shared_ptr<Texture>& texture, std::unique_ptr<PictureSlot> slot = nullptr);
    /// The next job a worker may take (the first one, skipping pictures while every place is held),
    /// or none. Called with _mutex held.
    std::deque<std::shared_ptr<Job>>::iterator _nextJob();
    void _updateInOrder();
    void _fail(const std::string& path, const std::string& why);
    void _log(const std::string& line) const;

    float _scaleFactor;
    bool _verbose;
    std::vector<std::shared_ptr<Job>> _queue;

    std::map<std::string, std::shared_ptr<Texture>> _textures;
    std::map<std::string, std::shared_ptr<TextureAtlas>> _atlases;
    std::map<std::string, std::shared_ptr<Sound>> _sounds;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> _objects;
    std::map<std::string, std::shared_ptr<BitmapFont>> _fonts;

    // The running load (UI thread only).
    bool _loading = false;
    bool _paused = false;
    bool _waitForDecoding = false;
    std::function<void(double)> _onProgress;
    int _total = 0;
    int _done = 0;
    double _lastRatio = -1;
    unsigned _generation = 0;           ///< written under _mutex: the workers read it there
    std::set<std::string> _atlasNames;  ///< descriptors of this load, by asset name
    std::map<std::string, std::unique_ptr<Result>> _heldImages;
    std::map<std::string, std::unique_ptr<Result>> _heldDescriptors;
    std::vector<std::unique_ptr<Result>> _fontDescriptors;
    /// Textures of this load still going to the GPU, a few rows a frame; the load completes after.
    struct Upload {
        std::shared_ptr<ConcreteTexture> texture;
        std::unique_ptr<PictureSlot> slot;
    };
    std::deque<Upload> _uploads;
    bool _finishing = false;
    bool _deferUploads = false;
    int _frameTask = 0;
    Lifetime _lifetime;

    // Shared with the workers.
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _resultReady;
    std::deque<std::shared_ptr<Job>> _jobs;
    std::deque<std::unique_ptr<Result>> _results;
    std::map<int, std::unique_ptr<Result>> _inOrder;  ///< decoded ahead of their turn (virtual time)
    std::vector<std::thread> _workers;
    bool _stopping = false;
    int _picturesAhead = 0;  ///< places held (PictureSlot)
};

}  // namespace engine
