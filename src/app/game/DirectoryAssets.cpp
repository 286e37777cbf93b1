/*
 * Loads sounds, pictures, atlases and JSON objects from a directory into tables keyed by file
 * name. Paths are first queued, then loadQueue() has them loaded by step(), over the frames of the
 * runtime or at once when there is none. step() passes each item to load(), which chooses by
 * extension, and finish() reports the end. An atlas takes two items, its page first and its
 * descriptor later. A file that cannot be read or parsed is logged and skipped, and the load goes
 * on.
 */
#include "app/game/DirectoryAssets.h"

#include "engine/assets/TextureAtlas.h"
#include "engine/assets/TextureAtlasData.h"
#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/display/ConcreteTexture.h"
#include "engine/display/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {

namespace fs = std::filesystem;

namespace {

// Resource names drop both directory and extension, so "a/star.png" and "b/star.png" share the
// name "star" and the one loaded later replaces the other.
std::string stem(const std::string& path) { return fs::path(path).stem().string(); }
std::string extension(const std::string& path) {
    std::string e = fs::path(path).extension().string();
    // The cast to unsigned char is needed because tolower() is undefined for negative values,
    // which plain char can give for bytes outside ASCII.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

DirectoryAssets::DirectoryAssets(std::string appDir, double scale, bool verbose)
    : _appDir(std::move(appDir)), _scale(scale), _verbose(verbose) {}

DirectoryAssets::~DirectoryAssets() {
    // The runtime may already be gone when the store is destroyed, hence the check.
    if (_task && engine::Runtime::current()) engine::Runtime::current()->removeFrameTask(_task);
}

framework::SoundRef DirectoryAssets::getSound(const std::string& name) const {
    auto it = _sounds.find(name);
    return it == _sounds.end() ? framework::SoundRef() : framework::SoundRef(it->second);
}

void DirectoryAssets::enqueue(const std::string& path, bool mipmap) {
    // The scale is stored with the item, so a font page can be queued with another one.
    _queue.push_back({path, mipmap, static_cast<float>(_scale)});
}

void DirectoryAssets::enqueueFontDirectory(const std::string& path) {
    std::error_code ec;
    std::vector<std::string> files;
    // With an error code, a directory that cannot be opened gives an empty loop and the warning
    // below.
    for (const auto& e : fs::directory_iterator(_appDir + path, ec))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    if (ec) engine::Log::warning("Assets: cannot list " + _appDir + path + ": " + ec.message());
    // Directory order is unspecified. Sorting makes the load order repeatable and puts "font.png"
    // before "font.xml", the order that pairing a page with its descriptor requires.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // Font pages are drawn for their own scale: mipmapped textures at scale 1.
        if (extension(f) == ".png")
            _queue.push_back({path + "/" + f, true, 1.0f});
        else
            _queue.push_back({path + "/" + f, false, static_cast<float>(_scale)});
    }
}

void DirectoryAssets::enqueueDirectory(const std::string& path) {
    std::error_code ec;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(_appDir + path, ec))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    if (ec) engine::Log::warning("Assets: cannot list " + _appDir + path + ": " + ec.message());
    // Sorted for the same reason as in the font directory: pages must come before their
    // descriptors.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) enqueue(path + "/" + f, false);
}

void DirectoryAssets::loadQueue(std::function<void(double)> onProgress) {
    _onProgress = std::move(onProgress);
    // Taken once as the divisor for progress, since the queue shrinks as items are loaded.
    _total = _queue.size();
    _done = 0;
    _loading = true;
    // With nothing to load, the callback gets 1.0 before this call returns.
    if (_queue.empty()) {
        finish();
        return;
    }
    // The task is added once and stays for later loads; between loads step() returns at once.
    if (!_task && engine::Runtime::current()) {
        // The task holds a weak pointer so that it does not keep the store alive. The store must
        // be owned by a shared_ptr, or the lock fails and no frame loads anything.
        std::weak_ptr<DirectoryAssets> weak = weak_from_this();
        _task = engine::Runtime::current()->addFrameTask([weak] {
            if (auto self = weak.lock()) self->step();
        });
    }
    // With no runtime there are no frames to wait for, so the queue is worked off here, before the
    // call returns.
    if (!engine::Runtime::current())
        while (_loading) step(static_cast<int>(_queue.size()));
}

void DirectoryAssets::step(int count) {
    if (!_loading || _paused) return;
    for (int i = 0; i < count && !_queue.empty(); ++i) {
        Item item = _queue.front();
        // Taken off before loading, so load() sees only the items still to come when it looks for
        // an atlas descriptor.
        _queue.pop_front();
        load(item);
        // Failed items count too, so progress does not stall on a bad file.
        ++_done;
    }
    if (_queue.empty()) {
        finish();
    } else if (_onProgress) {
        // A copy is called, so the function stays alive if the callback replaces _onProgress by
        // starting another load. With 3 of 12 items done it receives 0.25.
        auto cb = _onProgress;
        cb(static_cast<double>(_done) / static_cast<double>(std::max<std::size_t>(1, _total)));
    }
}

void DirectoryAssets::finish() {
    _loading = false;
    // The state is reset before the call so that the callback may start a new load. The explicit
    // null is needed because a moved-from std::function has an unspecified value.
    auto cb = std::move(_onProgress);
    _onProgress = nullptr;
    if (cb) cb(1.0);
}

void DirectoryAssets::load(const Item& item) {
    const std::string full = _appDir + item.path;
    const std::string name = stem(item.path);
    const std::string ext = extension(item.path);
    if (_verbose) engine::Log::info("Assets: loading " + item.path);
    if (ext == ".ogg" || ext == ".wav" || ext == ".mp3") {
        std::string error;
        auto sound = engine::Sound::load(full, &error);
        if (!sound) {
            engine::Log::warning("Assets: " + error);
            return;
        }
        _sounds[name] = sound;
    } else if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
        // An image with a descriptor of the same name is an atlas page.
        const std::string xml = full.substr(0, full.size() - ext.size()) + ".xml";
        std::error_code ec;
        // A page is held back only if its descriptor exists and is still queued: "ui/map.png"
        // waits for "ui/map.xml". If the descriptor is not queued or has already been taken, the
        // picture is loaded as a plain texture.
        const bool isAtlas = fs::exists(xml, ec) && std::any_of(_queue.begin(), _queue.end(), [&](const Item& q) {
                                 return _appDir + q.path == xml;
                             });
        if (isAtlas) {
            // Only the path is kept; the page is decoded when its descriptor is loaded.
            _atlasPages[name] = full;
            return;
        }
        engine::TextureOptions options;
        options.scale = item.scale;
        try {
            // Decoded to RGBA here: the engine's upload takes RGBA pages as they are.
            std::shared_ptr<engine::Texture> texture;
            if (SDL_Surface* decoded = IMG_Load(full.c_str())) {
                if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0)) {
                    texture = engine::Texture::fromSurface(rgba, options);
                    // Both surfaces are released here, the converted one as soon as the texture
                    // has been made from it.
                    SDL_FreeSurface(rgba);
                }
                SDL_FreeSurface(decoded);
            }
            if (texture)
                _textures[name] = texture;
            else
                engine::Log::warning("Assets: cannot read " + item.path);
        } catch (const std::exception& e) {
            engine::Log::warning(std::string("Assets: ") + item.path + ": " + e.what());
        }
    } else if (ext == ".xml") {
        std::string text;
        auto page = _atlasPages.find(name);
        if (page == _atlasPages.end()) return;  // a descriptor without its page in this load
        const std::string pagePath = page->second;
        // Forgotten before anything can fail, so a descriptor that cannot be read leaves no page
        // behind for a later load.
        _atlasPages.erase(page);
        if (!readText(full, text)) {
            engine::Log::warning("Assets: cannot read " + item.path);
            return;
        }
        try {
            auto data = engine::TextureAtlasData::parse(text, item.path);
            SDL_Surface* surface = IMG_Load(pagePath.c_str());
            if (!surface) {
                engine::Log::warning("Assets: cannot read " + pagePath + ": " + IMG_GetError());
                return;
            }
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(surface);
            if (!rgba) {
                engine::Log::warning("Assets: cannot convert " + pagePath);
                return;
            }
            engine::TextureOptions options;
            // The scale is that of the descriptor's item, not of the page's: in a font directory
            // these can differ.
            options.scale = item.scale;
            // The converted surface is handed over in a SurfacePtr, so it is not freed here as it
            // is for plain pictures.
            _atlases[name] = engine::TextureAtlas::create(engine::SurfacePtr(rgba), data, options);
        } catch (const std::exception& e) {
            engine::Log::warning(std::string("Assets: ") + item.path + ": " + e.what());
        }
    } else if (ext == ".json") {
        std::string text;
        if (!readText(full, text)) {
            engine::Log::warning("Assets: cannot read " + item.path);
            return;
        }
        try {
            // The text is parsed before the table is touched, so invalid JSON adds no entry and
            // leaves an earlier object of that name as it was.
            _objects[name] = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            engine::Log::warning("Assets: " + item.path + " is not valid JSON: " + e.what());
        }
    } else if (_verbose) {
        engine::Log::info("Assets: " + item.path + " kept for later (no loader for its kind)");
    }
}

std::shared_ptr<engine::Texture> DirectoryAssets::getTexture(const std::string& name) const {
    // Plain textures come first, so one hides an atlas region of the same name. Among atlases, the
    // first in table order that has the name wins.
    if (auto it = _textures.find(name); it != _textures.end()) return it->second;
    for (const auto& [atlasName, atlas] : _atlases)
        if (auto t = atlas->getTexture(name)) return t;
    return nullptr;
}

std::optional<nlohmann::json> DirectoryAssets::getObject(const std::string& name) const {
    auto it = _objects.find(name);
    if (it == _objects.end()) return std::nullopt;
    // The caller gets a copy, so changing it does not alter the stored object.
    return it->second;
}

}  // namespace app
