/*
 * Turns the bytes of a PNG atlas with embedded skeleton text into part textures and armatures.
 * decode() gives the bytes to a worker thread, which parses the skeleton and converts the picture
 * to RGBA in main memory. A frame task then calls update(), and finish() collects the result,
 * makes the textures and runs the completion. buildArmature() and armatureNames() depend on _data,
 * which is set only when all of that succeeds.
 */
#include "engine/skeleton/SkeletonFactory.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/SubTexture.h"
#include "engine/runtime/Runtime.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/PngText.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

// On success data and pixels are both set; on failure both stay null and error holds the reason.
struct SkeletonFactory::Decoded {
    std::shared_ptr<SkeletonData> data;
    SurfacePtr pixels;
    std::string error;
};

namespace {

std::shared_ptr<SkeletonFactory::Decoded> decodeNow(const std::vector<std::uint8_t>& bytes,
                                                    const std::string& source);

}  // namespace

SkeletonFactory::SkeletonFactory() = default;

SkeletonFactory::~SkeletonFactory() {
    _lifetime.end();
    if (_pending.valid()) _pending.wait();
}

void SkeletonFactory::decode(std::vector<std::uint8_t> bytes, std::string source,
                             std::function<void(bool)> onComplete) {
    if (_pending.valid()) _pending.wait();  // a second decode replaces the first
    dispose();
    _error.clear();
    _source = std::move(source);
    // Overwriting the callback means the completion of a decode replaced while pending never runs.
    _onComplete = std::move(onComplete);
    // The closure owns the bytes and a copy of the source name and does not capture this, so the
    // worker touches no factory state.
    _pending = std::async(std::launch::async, [bytes = std::move(bytes), src = _source] {
        auto out = decodeNow(bytes, src);
        SDL_TLSCleanup();  // SDL's per-thread error text; only SDL's own threads free it by themselves
        return out;
    });
    if (Runtime* runtime = Runtime::current()) {
        if (_frameTask) runtime->removeFrameTask(_frameTask);
        _frameTask = runtime->addFrameTask([this] { update(); }, _lifetime.token());
    }
}

void SkeletonFactory::update() {
    if (!_pending.valid()) return;
    finish();
}

void SkeletonFactory::finish() {
    // get() waits for the worker if needed and leaves _pending invalid, so isDecoding() is already
    // false when the completion runs.
    auto decoded = _pending.get();
    if (_frameTask) {
        if (Runtime* runtime = Runtime::current()) runtime->removeFrameTask(_frameTask);
        _frameTask = 0;
    }
    bool ok = decoded && decoded->data && decoded->pixels;
    if (ok) {
        try {
            auto page =
                std::make_shared<ConcreteTexture>(std::move(decoded->pixels), TextureOptions{.scale = 1.0f});
            // All parts share the one page; a region at x 64, y 0, sized 32 by 48, becomes
            // Rectangle{64, 0, 32, 48}.
            for (const auto& [name, r] : decoded->data->regions) {
                _parts[name] = std::make_shared<SubTexture>(
                    page, Rectangle{float(r.x), float(r.y), float(r.width), float(r.height)});
            }
            // Set last: if making a texture throws, _data stays null and buildArmature() refuses.
            _data = decoded->data;
        } catch (const std::exception& e) {
            ok = false;
            _error = _source + ": " + e.what();
        }
    } else {
        _error = decoded ? decoded->error : _source + ": decoding failed";
    }
    if (!ok) {
        // A throw midway through the loop leaves some parts in the map.
        _parts.clear();
        Log::error("SkeletonFactory: " + _error);
    }
    // Emptied before the call, so a completion that starts another decode() keeps the callback it
    // installs.
    auto onComplete = std::move(_onComplete);
    _onComplete = nullptr;
    if (onComplete) onComplete(ok);
}

std::shared_ptr<Armature> SkeletonFactory::buildArmature(const std::string& name) {
    if (!_data) {
        Log::warning("SkeletonFactory: cannot build \"" + name + "\" before decoding ends");
        return nullptr;
    }
    const ArmatureData* armature = _data->armature(name);
    if (!armature) {
        Log::warning("SkeletonFactory: " + _source + " has no armature \"" + name + "\"");
        return nullptr;
    }
    return std::make_shared<Armature>(_data, *armature, _parts);
}

std::vector<std::string> SkeletonFactory::armatureNames() const {
    std::vector<std::string> names;
    if (_data)
        for (const auto& a : _data->armatures) names.push_back(a.name);
    return names;
}

// A pending decode is not cancelled: its finish() fills both members again.
void SkeletonFactory::dispose() {
    _parts.clear();
    _data.reset();
}

namespace {

std::shared_ptr<SkeletonFactory::Decoded> decodeNow(const std::vector<std::uint8_t>& bytes,
                                                    const std::string& source) {
    auto out = std::make_shared<SkeletonFactory::Decoded>();
    try {
        auto text = PngText::find(bytes.data(), bytes.size(), SkeletonData::CHUNK_KEYWORD, source);
        if (!text) throw std::runtime_error(source + ": no skeleton text chunk in the PNG");
        auto data = std::make_shared<SkeletonData>(SkeletonData::parse(*text, source));
        // SDL reads the bytes in place without copying them, so they must outlive rw.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 makes SDL_image close rw, even when loading fails.
        SDL_Surface* image = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
        if (!image) throw std::runtime_error(source + ": cannot decode the atlas picture: " + IMG_GetError());
        SurfacePtr pixels(SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0));
        // The conversion made a new surface, so the original is freed before the check, on both
        // paths.
        SDL_FreeSurface(image);
        if (!pixels) throw std::runtime_error(source + ": " + SDL_GetError());
        // A larger picture passes: for a 512x256 atlas, 1024x256 is accepted and 512x200 is not.
        if (pixels->w < data->atlasWidth || pixels->h < data->atlasHeight)
            throw std::runtime_error(source + ": the picture is smaller than the atlas it describes");
        out->data = std::move(data);
        out->pixels = std::move(pixels);
    } catch (const std::exception& e) {
        out->error = e.what();
    }
    return out;
}

}  // namespace

}  // namespace engine
