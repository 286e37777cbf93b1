/*
 * Loads asset files on worker threads and keeps the results by name. Files are queued first;
 * starting the load stamps them and hands them to the workers, which read and decode them into
 * results. A per-frame update on the calling side takes those results, stores them, and sends
 * textures to the GPU in small steps. Once every file is handled, atlases and fonts still waiting
 * are matched with their pictures, and a final progress of 1.0 ends the load. Jobs, results and
 * the count of decoded pictures are shared between threads under one mutex, and a generation
 * number tells results of an abandoned load from current ones.
 */
#include "engine/assets/AssetStore.h"

#include <SDL.h>
#include <SDL_image.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/assets/FileCompleteness.h"
#include "engine/assets/TextureAtlas.h"
#include "engine/assets/TextureAtlasData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/Sound.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/runtime/Runtime.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/BitmapFontData.h"

namespace engine {

namespace fs = std::filesystem;

// One file to load. enqueue() fills in the path, name, kind and options; loadQueue() stamps the
// generation and index before a worker can see the job.
struct AssetStore::Job {
    std::string path;
    std::string name;
    std::string kind;
    AssetOptions options;
    // Compared with the store's _generation: a mismatch means the load was purged or replaced, and
    // the result is dropped.
    unsigned generation = 0;
    int index = 0;  ///< position in its load's queue
};

// Holds one of the limited places for decoded pictures. The worker raises _picturesAhead itself,
// and destroying the slot lowers it, so a place is given back on success, failure or purge alike.
// Copying is forbidden because two copies would give the same place back twice.
class AssetStore::PictureSlot {
public:
    explicit PictureSlot(AssetStore& store) : _store(store) {}
    PictureSlot(const PictureSlot&) = delete;
    PictureSlot& operator=(const PictureSlot&) = delete;
    /// Never destroyed with _mutex held: the place is given back under it.
    ~PictureSlot() {
        {
            std::lock_guard lock(_store._mutex);
            --_store._picturesAhead;
        }
        // A worker may be asleep with only pictures left in the queue, so a freed place must wake
        // it just as a new job does.
        _store._wake.notify_all();
    }

private:
    AssetStore& _store;
};

// What a worker made of one job: either error is set, or the member matching the job's kind is
// filled. _handle() also uses it as a container for pictures and descriptors that wait for their
// partner.
struct AssetStore::Result {
    std::shared_ptr<Job> job;
    // Declared before surface on purpose: members are destroyed in reverse order, so the pixels
    // are freed before the place is given back.
    std::unique_ptr<PictureSlot> slot;  ///< a picture's place, until its pixels are gone
    SurfacePtr surface;
    std::unique_ptr<TextureAtlasData> atlas;
    std::unique_ptr<BitmapFontData> font;
    std::unique_ptr<nlohmann::json> object;
    std::size_t objectBytes = 0;
    std::shared_ptr<Sound> sound;
    std::string error;
    /// Loaded, but only in part (a cut file): said once, the part is kept.
    std::string warning;
};

namespace {

// A load takes at most this much of a frame (handling decoded files, sending textures to the GPU);
// the rest waits for the next one, so that the frame and its drawing stay under 20 ms.
constexpr double FRAME_BUDGET_SECONDS = 0.004;
// A texture goes to the GPU this many bytes at a time (a 2048-pixel-wide page: 256 rows).
constexpr std::size_t UPLOAD_STEP_BYTES = 2u << 20;
constexpr unsigned MAX_WORKERS = 4;

std::string lowerExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The whole file, when it is a regular file within the size cap; throws the reason otherwise.
std::string readFile(const std::string& path) {
    FileReadResult file = readRegularFile(path, MAX_ASSET_FILE_BYTES);
    // Thrown inside a worker, this is caught there and becomes the result's error text.
    if (!file.ok()) throw std::runtime_error(file.error);
    return std::move(file.bytes);
}

// Counts four bytes per pixel, and only for a texture that is its own root. A region of another
// texture counts as 0, so shared pixels are not added twice. A 1024 x 512 root gives 2,097,152
// bytes.
std::size_t textureBytes(const std::shared_ptr<Texture>& t) {
    if (!t || t->root() != t.get()) return 0;
    return static_cast<std::size_t>(t->nativeWidth()) * t->nativeHeight() * 4;
}

}  // namespace

AssetStore::AssetStore(float scaleFactor, bool verbose) : _scaleFactor(scaleFactor), _verbose(verbose) {}

// Ending the lifetime first cuts the frame task loose, since it was registered with this token.
// The workers are joined next, because they use the mutex, the queues and the slots of this object
// until they return.
AssetStore::~AssetStore() {
    _lifetime.end();
    _stopWorkers();
    // Their places are given back under _mutex, which must outlive them.
    _uploads.clear();
    _inOrder.clear();
}

int AssetStore::picturesAhead() const {
    std::lock_guard lock(_mutex);
    return _picturesAhead;
}

// Decides by extension alone, ignoring case; an empty result means the file is not loadable.
// _worker() and _handle() branch on these exact strings, so a new kind needs a branch in both.
std::string AssetStore::kindOf(const std::string& path) {
    const std::string ext = lowerExtension(path);
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return "texture";
    if (ext == ".xml") return "atlasXml";
    if (ext == ".fnt") return "font";
    if (ext == ".ogg" || ext == ".wav" || ext == ".mp3") return "sound";
    if (ext == ".json") return "object";
    return "";
}

// Drops the directories and the last extension only: "ui/hero.idle.png" becomes "hero.idle". Files
// of one kind with the same stem in different directories therefore share a name, and the one
// handled later replaces the other. An atlas is paired with its picture by this name too.
std::string AssetStore::nameOf(const std::string& path) {
    return fs::path(path).stem().string();
}

void AssetStore::_log(const std::string& line) const {
    if (_verbose) Log::info("AssetStore: " + line);
}

// Only adds to _queue; no file is read before loadQueue(). A directory is walked recursively and
// each file found comes back through this method, where unknown kinds are filtered out.
void AssetStore::enqueue(const std::string& path, AssetOptions options) {
    std::error_code ec;
    // A directory named as an asset file stands in a file's place: loaded as one, it fails, named.
    if (fs::is_directory(path, ec) && kindOf(path).empty()) {
        std::vector<std::string> files;
        for (auto it = fs::recursive_directory_iterator(path, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Names starting with a dot are skipped, and such a directory is not entered at all.
            if (!name.empty() && name[0] == '.') {
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file()) {
                files.push_back(it->path().string());
            } else if (it->is_directory() && !kindOf(name).empty()) {
                it.disable_recursion_pending();
                files.push_back(it->path().string());
            }
        }
        // Directory iteration has no defined order. Sorting gives the same queue, and so the same
        // job indexes, on each run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) enqueue(f, options);
        return;
    }
    const std::string kind = kindOf(path);
    if (kind.empty()) {
        // A path that does not exist is always warned about, while an existing file of unknown
        // kind is mentioned only in verbose mode.
        if (!fs::exists(path, ec))
            Log::warning("AssetStore: cannot load " + path + ": no such file or directory");
        else
            _log("skipping " + path + " (unknown kind)");
        return;
    }
    auto job = std::make_shared<Job>();
    job->path = path;
    job->name = nameOf(path);
    job->kind = kind;
    job->options = options;
    // A scale of zero or less stands for the store's own scale factor. It is resolved here, so
    // later steps can use the option as it is.
    if (job->options.scale <= 0) job->options.scale = _scaleFactor;
    _queue.push_back(std::move(job));
}

// Starts loading what has been queued and returns at once; progress arrives through later update()
// calls. Calling it during a load throws, and an empty queue reports 1.0 immediately. The queue is
// moved out first, so files enqueued while this load runs wait for the next one.
void AssetStore::loadQueue(std::function<void(double)> onProgress) {
    if (_loading) throw std::logic_error("AssetStore: the queue is already being loaded");
    auto queue = std::move(_queue);
    _queue.clear();
    if (queue.empty()) {
        if (onProgress) onProgress(1.0);
        return;
    }
    _loading = true;
    _finishing = false;
    _uploads.clear();
    std::map<int, std::unique_ptr<Result>> stale;  // given back after the lock
    {
        Runtime* runtime = Runtime::current();
        // Uses the same conditions as update() does to choose the in-order path. That path does
        // not step _uploads, so uploads must not be deferred there.
        _deferUploads = !_waitForDecoding && !(runtime && runtime->virtualTime());
    }
    _onProgress = std::move(onProgress);
    _total = static_cast<int>(queue.size());
    _done = 0;
    // No real ratio equals -1, so the first comparison in update() reports even a progress of 0.
    _lastRatio = -1;
    _atlasNames.clear();
    {
        std::lock_guard lock(_mutex);
        ++_generation;  // under the lock: the workers drop what they decoded for an earlier load
        stale.swap(_inOrder);
    }
    stale.clear();
    bool sounds = false;
    int index = 0;
    for (const auto& job : queue) {
        job->generation = _generation;
        job->index = index++;
        // All descriptor names are collected before any result is handled, so a picture decoded
        // ahead of its descriptor is still recognised as an atlas page.
        if (job->kind == "atlasXml") _atlasNames.insert(job->name);
        sounds = sounds || job->kind == "sound";
    }
    // Decoders that keep global state are set up here, on the UI thread, before the workers use them.
    static bool imageInit = (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), true);
    (void)imageInit;
    if (sounds) AudioEngine::openInBackground();
    _startWorkers();
    {
        std::lock_guard lock(_mutex);
        // The jobs go in by queue order, which _nextJob() relies on when it picks the earliest
        // one.
        for (auto& job : queue) _jobs.push_back(std::move(job));
    }
    _wake.notify_all();
    if (Runtime* runtime = Runtime::current()) {
        // A task still registered is replaced, so update() does not run twice a frame. With no
        // Runtime there is no task, and the load advances only when update() is called directly.
        if (_frameTask) runtime->removeFrameTask(_frameTask);
        _frameTask = runtime->addFrameTask([this] { update(); }, _lifetime.token());
    }
}

// The threads are kept between loads: after the first load this returns at once, and the idle
// workers sleep on _wake.
void AssetStore::_startWorkers() {
    if (!_workers.empty()) return;
    _stopping = false;
    // hardware_concurrency() may return 0 when the count is unknown, which the clamp turns into 1.
    // Two cores give 2 workers, eight give 4.
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, MAX_WORKERS);
    for (unsigned i = 0; i < n; ++i) _workers.emplace_back([this] { _worker(); });
}

// A worker busy decoding finishes its file, finds _stopping set and drops the result, so the join
// can last as long as one decode. _results is cleared after the join and without the lock, because
// destroying a picture's slot takes _mutex.
void AssetStore::_stopWorkers() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock so that a worker which has just tested its wait condition cannot miss
        // the wake-up.
        _stopping = true;
        _jobs.clear();
    }
    _wake.notify_all();
    _resultReady.notify_all();
    for (auto& t : _workers) t.join();
    _workers.clear();
    _results.clear();
}

// Call with _mutex held; end() means nothing can be taken now. With all picture places in use and
// a queue of texture, texture, sound, it returns the sound, so other kinds are not held up by
// pictures.
std::deque<std::shared_ptr<AssetStore::Job>>::iterator AssetStore::_nextJob() {
    const bool placeFree = _picturesAhead < MAX_PICTURES_AHEAD;
    // Pictures are taken in queue order, so the places are held by the earliest pictures not yet
    // handled: a load in queue order (virtual time) always finds its next file decoded or decoding.
    return std::find_if(_jobs.begin(), _jobs.end(),
                        [&](const std::shared_ptr<Job>& job) { return placeFree || job->kind != "texture"; });
}

// The loop of one thread: wait for a job, decode it without the lock, then publish the result
// under the lock. It ends only when _stopping is set.
void AssetStore::_worker() {
    // SDL keeps per-thread data (its error text) that only its own threads free by themselves.
    struct TlsCleanup {
        ~TlsCleanup() { SDL_TLSCleanup(); }
    } cleanup;
    for (;;) {
        std::shared_ptr<Job> job;
        auto result = std::make_unique<Result>();
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || _nextJob() != _jobs.end(); });
            if (_stopping) return;
            const auto next = _nextJob();
            job = std::move(*next);
            _jobs.erase(next);
            // Counted in the same locked section that chose the job; otherwise two workers could
            // both take the last free place.
            if (job->kind == "texture") ++_picturesAhead;
        }
        if (job->kind == "texture") result->slot = std::make_unique<PictureSlot>(*this);
        result->job = job;
        try {
            if (job->kind == "texture") {
                const std::string bytes = readFile(job->path);
                // Tested on the file's bytes before decoding, so a refused picture is never
                // expanded into pixels.
                if (const std::string huge = oversizedPictureReason(bytes); !huge.empty())
                    throw std::runtime_error(huge);
                result->warning = incompleteFileReason(lowerExtension(job->path), bytes);
                // SDL reads straight from bytes without copying them, so the string must live
                // until IMG_Load_RW returns. The argument 1 makes that call close rw, on failure
                // as well.
                SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
                SDL_Surface* image = rw ? IMG_Load_RW(rw, 1) : nullptr;
                if (!image) throw std::runtime_error(IMG_GetError());
                // A picture already in RGBA32 is kept as it is. Otherwise a converted copy is
                // stored and the original freed below, also when the conversion failed and
                // returned null.
                result->surface.reset(image->format->format == SDL_PIXELFORMAT_RGBA32
                                          ? image
                                          : SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0));
                if (result->surface.get() != image) SDL_FreeSurface(image);
                if (!result->surface) throw std::runtime_error(SDL_GetError());
            } else if (job->kind == "atlasXml") {
                result->atlas = std::make_unique<TextureAtlasData>(
                    TextureAtlasData::parse(readFile(job->path), job->path));
            } else if (job->kind == "font") {
                result->font =
                    std::make_unique<BitmapFontData>(BitmapFontData::parse(readFile(job->path), job->path));
                if (!result->font->incomplete.empty())
                    result->warning = "it holds " + result->font->incomplete;
            } else if (job->kind == "sound") {
                const std::string bytes = readFile(job->path);
                result->warning = incompleteFileReason(lowerExtension(job->path), bytes);
                std::string error;
                result->sound = Sound::loadFromMemory(bytes.data(), bytes.size(), job->path, &error);
                if (!result->sound) throw std::runtime_error(error);
            } else if (job->kind == "object") {
                const std::string text = readFile(job->path);
                result->object = std::make_unique<nlohmann::json>(parseJson(text));
                result->objectBytes = text.size();
            }
        } catch (const std::exception& e) {
            // A failed file still produces a result, so it is counted in _done and the load can
            // reach its end.
            result->error = e.what();
        }
        {
            std::lock_guard lock(_mutex);
            // A result of a purged load is dropped here, after the lock, its place given back.
            if (!_stopping && job->generation == _generation) _results.push_back(std::move(result));
        }
        // Wakes _updateInOrder(), which blocks until its next file is there; the budgeted path in
        // update() just looks at _results each frame.
        _resultReady.notify_all();
    }
}

// One frame's share of the load: first pending uploads, then decoded results, then a progress
// report. The budget is tested between steps and not within them, so a single long step can run
// past it.
void AssetStore::update() {
    if (!_loading || _paused) return;
    Runtime* runtime = Runtime::current();
    if (_waitForDecoding || (runtime && runtime->virtualTime())) {
        _updateInOrder();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto spent = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Textures already decoded and handled go up first, a step at a time within the budget.
    while (!_uploads.empty() && spent() < FRAME_BUDGET_SECONDS) {
        // A true return ends this entry; removing it also destroys its slot, which lets a worker
        // decode another picture.
        if (_uploads.front().texture->uploadStep(UPLOAD_STEP_BYTES)) _uploads.pop_front();
    }
    // Every file has been handled by now, so only uploads are left to wait for.
    if (_finishing) {
        if (_uploads.empty()) _complete();
        return;
    }
    while (spent() < FRAME_BUDGET_SECONDS) {
        std::unique_ptr<Result> result;
        {
            // The lock covers only the removal from the queue, so workers can go on publishing
            // while _handle() runs.
            std::lock_guard lock(_mutex);
            if (_results.empty()) break;
            result = std::move(_results.front());
            _results.pop_front();
        }
        if (result->job->generation != _generation) continue;  // from a purged load
        _handle(*result);
        ++_done;
        if (!_loading) return;  // purged by a callback
    }
    // The full ratio is not reported here: _complete() sends 1.0 once the uploads are through as
    // well, so a callback can take 1.0 as the end of the load.
    if (_done >= _total) {
        _finish();
        return;
    }
    const double ratio = static_cast<double>(_done) / _total;
    // Frames in which no file was handled make no call. With 3 of 12 files done, 0.25 is reported
    // once.
    if (ratio != _lastRatio) {
        _lastRatio = ratio;
        if (_onProgress) _onProgress(ratio);
    }
}

void AssetStore::_updateInOrder() {
    // Virtual time: one file a frame, in queue order, however fast the machine decodes, so headless
    // runs see the same frames every time (and a load still spans frames, as on a device).
    std::unique_ptr<Result> next;
    std::vector<std::unique_ptr<Result>> stale;  // from a purged load, given back after the lock
    {
        std::unique_lock lock(_mutex);
        // The condition does work of its own: on each wake it moves new results into _inOrder by
        // index, then checks for index _done. If files 0 and 2 are decoded, file 0 is handled in
        // this frame, and the next frame blocks until file 1 arrives.
        _resultReady.wait(lock, [&] {
            for (auto& r : _results) {
                if (r->job->generation == _generation)
                    _inOrder[r->job->index] = std::move(r);
                else
                    stale.push_back(std::move(r));
            }
            _results.clear();
            return _stopping || _inOrder.count(_done) > 0;
        });
        if (_stopping) return;
        next = std::move(_inOrder[_done]);
        _inOrder.erase(_done);
    }
    _handle(*next);
    ++_done;
    if (_done >= _total) {
        _finish();
        return;
    }
    _lastRatio = static_cast<double>(_done) / _total;
    if (_onProgress) _onProgress(_lastRatio);
}

void AssetStore::_fail(const std::string& path, const std::string& why) {
    Log::warning("AssetStore: cannot load " + path + ": " + why);
}

// Stores one decoded file under its name, or logs why it failed. A picture and its descriptor can
// arrive in either order, so whichever comes first is held for the other. Fonts are put aside
// until _finish(), because their pages may come later.
void AssetStore::_handle(Result& r) {
    const Job& job = *r.job;
    if (!r.error.empty()) {
        _fail(job.path, r.error);
        return;
    }
    if (!r.warning.empty())
        Log::warning("AssetStore: " + job.path + " is incomplete (" + r.warning +
                     "): only the part before the damage is used");
    // Called from both arrival orders. It consumes the image's surface, and takes its slot if it
    // still has one; a picture that was held has none.
    auto buildAtlas = [&](Result& image, Result& descriptor) {
        auto atlas =
            TextureAtlas::create(std::move(image.surface), *descriptor.atlas, _textureOptions(*image.job));
        if (!atlas) {
            _fail(image.job->path, "the atlas page cannot be converted");
            return;
        }
        _log("adding texture atlas '" + job.name + "'");
        _queueUpload(atlas->texture(), std::move(image.slot));
        _atlases[job.name] = std::move(atlas);
    };
    if (job.kind == "texture") {
        if (_atlasNames.count(job.name)) {
            auto held = _heldDescriptors.find(job.name);
            if (held != _heldDescriptors.end()) {
                auto descriptor = std::move(held->second);
                _heldDescriptors.erase(held);
                buildAtlas(r, *descriptor);
            } else {
                // The slot is deliberately not moved along: it is given back with r. Held pictures
                // would otherwise occupy places until their descriptor came, and could block the
                // decoding of the pictures the load still needs.
                auto copy = std::make_unique<Result>();
                copy->job = r.job;
                copy->surface = std::move(r.surface);
                _heldImages[job.name] = std::move(copy);
            }
            return;
        }
        _log("adding texture '" + job.name + "'");
        auto texture = std::make_shared<ConcreteTexture>(std::move(r.surface), _textureOptions(job));
        // The place travels with the upload, so it stays taken until the texture has been sent.
        _queueUpload(texture, std::move(r.slot));
        _textures[job.name] = std::move(texture);
    } else if (job.kind == "atlasXml") {
        auto held = _heldImages.find(job.name);
        if (held != _heldImages.end()) {
            auto image = std::move(held->second);
            _heldImages.erase(held);
            buildAtlas(*image, r);
        } else {
            // The picture may come later in this load, or be a texture loaded before, which
            // _finish() looks for.
            auto copy = std::make_unique<Result>();
            copy->job = r.job;
            copy->atlas = std::move(r.atlas);
            _heldDescriptors[job.name] = std::move(copy);
        }
    } else if (job.kind == "font") {
        auto copy = std::make_unique<Result>();
        copy->job = r.job;
        copy->font = std::move(r.font);
        _fontDescriptors.push_back(std::move(copy));
    } else if (job.kind == "sound") {
        _log("adding sound '" + job.name + "'");
        _sounds[job.name] = std::move(r.sound);
    } else if (job.kind == "object") {
        _log("adding object '" + job.name + "'");
        // Becomes a shared pointer to const: callers share one parsed document and cannot change
        // it through this pointer.
        _objects[job.name] = std::shared_ptr<const nlohmann::json>(std::move(r.object));
    }
}

// Resolves what had to wait for the whole load. The order matters: leftover pictures become
// textures first, atlases then look among the textures, and fonts search both textures and atlases
// for their pages.
void AssetStore::_finish() {
    // Pictures whose descriptor failed are plain textures; descriptors whose picture is not in this
    // load use a texture of the same name loaded before.
    for (auto& [name, image] : _heldImages) {
        _log("adding texture '" + name + "'");
        auto texture =
            std::make_shared<ConcreteTexture>(std::move(image->surface), _textureOptions(*image->job));
        _queueUpload(texture);
        _textures[name] = std::move(texture);
    }
    _heldImages.clear();
    for (auto& [name, descriptor] : _heldDescriptors) {
        std::string imageName = name;
        auto it = _textures.find(imageName);
        // The second try uses the picture named inside the descriptor: "menu.xml" with an image
        // path of "pages/menu_sheet.png" looks for "menu_sheet".
        if (it == _textures.end() && !descriptor->atlas->imagePath.empty()) {
            imageName = nameOf(descriptor->atlas->imagePath);
            it = _textures.find(imageName);
        }
        if (it == _textures.end()) {
            _fail(descriptor->job->path, "no picture named '" + name + "' for this atlas");
            continue;
        }
        _log("adding texture atlas '" + name + "'");
        _atlases[name] = std::make_shared<TextureAtlas>(it->second, *descriptor->atlas);
        // The atlas now holds the page, so it is no longer listed or counted as a texture of its
        // own.
        _textures.erase(it);
    }
    _heldDescriptors.clear();
    for (auto& descriptor : _fontDescriptors) {
        const BitmapFontData& data = *descriptor->font;
        std::vector<std::shared_ptr<Texture>> pages;
        std::string missing;
        for (const auto& page : data.pages) {
            // The lookup covers atlases as well, so a font page may be a region of an atlas. If
            // several pages are missing, the message names the last one.
            auto texture = getTexture(nameOf(page));
            if (!texture) missing = page;
            pages.push_back(std::move(texture));
        }
        if (!missing.empty()) {
            _fail(descriptor->job->path,
                  "its page picture " + (fs::path(descriptor->job->path).parent_path() / missing).string() +
                      " is not loaded");
            continue;
        }
        try {
            auto font = std::make_shared<BitmapFont>(data, std::move(pages));
            _log("adding bitmap font '" + data.face + "'");
            // Stored by the face name in the descriptor, not by the file name. The font is also
            // registered under that name outside this store, which is why removal has to
            // unregister it.
            _fonts[data.face] = font;
            BitmapFont::registerFont(data.face, font);
        } catch (const std::exception& e) {
            _fail(descriptor->job->path, e.what());
        }
    }
    _fontDescriptors.clear();
    _finishing = true;
    // If textures are still pending, update() calls _complete() in a later frame, when the last
    // one is up.
    if (_uploads.empty()) _complete();
}

TextureOptions AssetStore::_textureOptions(const Job& job) const {
    return TextureOptions{.scale = job.options.scale, .deferUpload = _deferUploads};
}

// Queues only a concrete texture that still has pixels to send. In any other case the slot is
// destroyed on return and its place is free at once.
void AssetStore::_queueUpload(const std::shared_ptr<Texture>& texture, std::unique_ptr<PictureSlot> slot) {
    auto concrete = std::dynamic_pointer_cast<ConcreteTexture>(texture);
    // Once up, the texture drops its pixels and the place goes to the next picture.
    if (concrete && concrete->uploadPending()) _uploads.push_back({std::move(concrete), std::move(slot)});
}

// Ends the load: state is reset, the frame task removed, and the callback told 1.0 as the very
// last step.
void AssetStore::_complete() {
    _finishing = false;
    _loading = false;
#if defined(__GLIBC__)
    // The workers decoded whole pictures and sounds in allocator arenas of their own, which keep the
    // freed memory for the next load: megabytes of it. Give it back now that everything is in.
    malloc_trim(0);
#endif
    if (_frameTask) {
        if (Runtime* runtime = Runtime::current()) runtime->removeFrameTask(_frameTask);
        _frameTask = 0;
    }
    // Moved to a local first, so the callback can start another load with loadQueue() without its
    // new callback being overwritten here.
    auto onProgress = std::move(_onProgress);
    _onProgress = nullptr;
    if (onProgress) onProgress(1.0);
}

// The store's own textures win over atlas regions of the same name; null means that neither has
// it.
std::shared_ptr<Texture> AssetStore::getTexture(const std::string& name) const {
    auto it = _textures.find(name);
    if (it != _textures.end()) return it->second;
    for (const auto& [atlasName, atlas] : _atlases)
        if (auto t = atlas->getTexture(name)) return t;
    return nullptr;
}

std::vector<std::string> AssetStore::getTextureNames(const std::string& prefix) const {
    std::set<std::string> names;
    // The map is sorted, so matching names lie side by side: for "run" among idle, run_0, run_1
    // and walk, the loop starts at run_0 and stops at walk. The set then merges names that also
    // occur in an atlas.
    for (auto it = _textures.lower_bound(prefix); it != _textures.end() && it->first.starts_with(prefix);
         ++it)
        names.insert(it->first);
    for (const auto& [atlasName, atlas] : _atlases)
        for (auto& n : atlas->getNames(prefix)) names.insert(n);
    return {names.begin(), names.end()};
}

// The order is that of the names as text, so run_10 comes before run_2; frame numbers need leading
// zeros to stay in sequence.
std::vector<std::shared_ptr<Texture>> AssetStore::getTextures(const std::string& prefix) const {
    std::vector<std::shared_ptr<Texture>> out;
    for (const auto& n : getTextureNames(prefix)) out.push_back(getTexture(n));
    return out;
}

std::shared_ptr<TextureAtlas> AssetStore::getTextureAtlas(const std::string& name) const {
    auto it = _atlases.find(name);
    return it == _atlases.end() ? nullptr : it->second;
}

std::shared_ptr<Sound> AssetStore::getSound(const std::string& name) const {
    auto it = _sounds.find(name);
    return it == _sounds.end() ? nullptr : it->second;
}

std::vector<std::string> AssetStore::getSoundNames() const {
    std::vector<std::string> names;
    for (const auto& [n, s] : _sounds) names.push_back(n);
    return names;
}

std::shared_ptr<const nlohmann::json> AssetStore::getObject(const std::string& name) const {
    auto it = _objects.find(name);
    return it == _objects.end() ? nullptr : it->second;
}

std::shared_ptr<BitmapFont> AssetStore::getBitmapFont(const std::string& name) const {
    auto it = _fonts.find(name);
    return it == _fonts.end() ? nullptr : it->second;
}

// Replaces an entry of the same name and ignores null, as the atlas and sound versions do, so
// these maps gain no null entries here.
void AssetStore::addTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    if (texture) _textures[name] = std::move(texture);
}

void AssetStore::addTextureAtlas(const std::string& name, std::shared_ptr<TextureAtlas> atlas) {
    if (atlas) _atlases[name] = std::move(atlas);
}

void AssetStore::addSound(const std::string& name, std::shared_ptr<Sound> sound) {
    if (sound) _sounds[name] = std::move(sound);
}

void AssetStore::addObject(const std::string& name, nlohmann::json object) {
    // A new document is made instead of changing the old one, so code still holding the earlier
    // pointer keeps seeing the earlier content.
    _objects[name] = std::make_shared<const nlohmann::json>(std::move(object));
}

// Drops the store's reference only; a texture that is still shared elsewhere lives on.
void AssetStore::removeTexture(const std::string& name) {
    _textures.erase(name);
}
void AssetStore::removeTextureAtlas(const std::string& name) {
    _atlases.erase(name);
}
void AssetStore::removeSound(const std::string& name) {
    _sounds.erase(name);
}
void AssetStore::removeObject(const std::string& name) {
    _objects.erase(name);
}

void AssetStore::removeBitmapFont(const std::string& name) {
    auto it = _fonts.find(name);
    if (it == _fonts.end()) return;
    // The face may since have been registered with another font. Only a registration that still
    // points to this one is removed.
    if (BitmapFont::registered(name) == it->second) BitmapFont::unregisterFont(name);
    _fonts.erase(it);
}

// Abandons a running load and empties the store. The progress callback is dropped without being
// called, and the workers stay alive for the next load. Fonts go through removeBitmapFont(), so
// that their registrations are removed too.
void AssetStore::purge() {
    {
        // Decoded pictures give their places back after the lock.
        std::deque<std::unique_ptr<Result>> results;
        std::map<int, std::unique_ptr<Result>> inOrder;
        {
            std::lock_guard lock(_mutex);
            // Files being decoded right now cannot be stopped; the new number makes their results
            // stale, and the worker drops them.
            ++_generation;
            _jobs.clear();
            results.swap(_results);
            inOrder.swap(_inOrder);
        }
    }
    _queue.clear();
    _heldImages.clear();
    _heldDescriptors.clear();
    _fontDescriptors.clear();
    _uploads.clear();
    _finishing = false;
    // update() tests this flag after each handled file and leaves its loop when a callback has
    // purged the store.
    _loading = false;
    _onProgress = nullptr;
    if (_frameTask) {
        if (Runtime* runtime = Runtime::current()) runtime->removeFrameTask(_frameTask);
        _frameTask = 0;
    }
    while (!_fonts.empty()) removeBitmapFont(_fonts.begin()->first);
    _textures.clear();
    _atlases.clear();
    _sounds.clear();
    _objects.clear();
}

// Counts what the store holds, with a size in bytes for everything except fonts, which only get a
// count.
AssetReport AssetStore::report() const {
    AssetReport r;
    for (const auto& [n, t] : _textures) {
        ++r.textures.count;
        r.textures.bytes += textureBytes(t);
    }
    for (const auto& [n, a] : _atlases) {
        ++r.atlases.count;
        r.atlases.bytes += a->bytes();
    }
    for (const auto& [n, s] : _sounds) {
        ++r.sounds.count;
        r.sounds.bytes += s->bytes();
    }
    for (const auto& [n, o] : _objects) {
        ++r.objects.count;
        // The size is the length of the compact JSON text, not the memory used, and the whole
        // document is written out on each call. The replace handler keeps invalid UTF-8 from
        // throwing.
        r.objects.bytes += o->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
    }
    r.fonts.count = static_cast<int>(_fonts.size());
    return r;
}

}  // namespace engine
