/*
 * Keeps a texture's pixels and native handle together and gets the pixels to the current renderer.
 * This happens at once, or for a deferred upload in pieces: the caller repeats uploadStep until it
 * returns true, first sending rows and then making warm-up draws. Every texture is listed in
 * liveTextures while it exists, which lets a renderer detach its handles before it goes away.
 */
#include "engine/render/ConcreteTexture.h"

#include <SDL.h>

#include <algorithm>
#include <unordered_set>

#include "engine/core/Redraw.h"
#include "engine/core/ResourceCounters.h"

namespace engine {

// A static inside the function is built on first use, so the set exists before the first texture
// registers. The pointers do not own the textures.
std::unordered_set<ConcreteTexture*>& liveTextures() {
    static std::unordered_set<ConcreteTexture*> s;
    return s;
}

ConcreteTexture::ConcreteTexture(SurfacePtr pixels, const TextureOptions& options)
    : _scale(options.scale > 0 ? options.scale : 1.0f),
      _smoothing(options.smoothing),
      _keepPixels(options.keepPixels) {
    if (pixels && pixels->format->format != SDL_PIXELFORMAT_RGBA32) {
        pixels.reset(SDL_ConvertSurfaceFormat(pixels.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    _pixels = std::move(pixels);
    if (_pixels) {
        _pixelWidth = _pixels->w;
        _pixelHeight = _pixels->h;
    }
    liveTextures().insert(this);
    count();
    // An empty surface is not deferred, because uploadStep needs at least one row left to send.
    _uploadPending = options.deferUpload && _pixels && _pixelHeight > 0;
    if (_uploadPending) return;
    if (Renderer* r = Renderer::current()) r->upload(*this);
}

ConcreteTexture::ConcreteTexture(int pixelWidth, int pixelHeight, const TextureOptions& options,
                                 bool renderTarget)
    : _pixelWidth(pixelWidth),
      _pixelHeight(pixelHeight),
      _scale(options.scale > 0 ? options.scale : 1.0f),
      _smoothing(options.smoothing),
      _keepPixels(options.keepPixels),
      _renderTarget(renderTarget) {
    liveTextures().insert(this);
    count();
}

ConcreteTexture::~ConcreteTexture() {
    liveTextures().erase(this);
    ResourceCounters::addTextureBytes(-_countedBytes);
    // The owner must still exist here, so a renderer has to detach its textures through
    // releaseAllTextures before it is destroyed.
    if (_owner && _native) _owner->release(*this);
}

void ConcreteTexture::setPixels(SurfacePtr pixels) {
    if (pixels && pixels->format->format != SDL_PIXELFORMAT_RGBA32) {
        pixels.reset(SDL_ConvertSurfaceFormat(pixels.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    // Released while the old size is still in place. The stepped progress is then reset, as it
    // counted rows of the old pixels, and the new ones go up whole.
    if (_owner && _native) _owner->release(*this);
    _uploadPending = false;
    _uploadedRows = 0;
    _warmUps = _warmUpsDone = 0;
    _pixels = std::move(pixels);
    _pixelWidth = _pixels ? _pixels->w : 0;
    _pixelHeight = _pixels ? _pixels->h : 0;
    count();
    Redraw::request();
    if (Renderer* r = Renderer::current()) r->upload(*this);
}

// Reports only the change: going from 256 by 256 to 128 by 128 adds 65536 - 262144 = -196608
// bytes. 4LL keeps the product in 64 bits.
void ConcreteTexture::count() {
    const long long bytes = 4LL * _pixelWidth * _pixelHeight;
    ResourceCounters::addTextureBytes(bytes - _countedBytes);
    _countedBytes = bytes;
}

bool ConcreteTexture::uploadStep(std::size_t maxBytes) {
    if (!_uploadPending) {
        if (_warmUpsDone >= _warmUps) return true;
        // The rows are up: one warm-up draw a step, each in its own share of the caller's budget.
        if (Renderer* r = Renderer::current(); r && r == _owner) r->warmUp(*this, _warmUpsDone);
        // Counts up even if the renderer has changed and no draw was made, so the caller's loop
        // still ends.
        return ++_warmUpsDone >= _warmUps;
    }
    Renderer* r = Renderer::current();
    if (!r || !_pixels) {
        // Nothing to send it to: it uploads on its first draw, as any texture.
        _uploadPending = false;
        return true;
    }
    const std::size_t pitch = static_cast<std::size_t>(_pixels->pitch > 0 ? _pixels->pitch : 1);
    const std::size_t left = static_cast<std::size_t>(_pixelHeight - _uploadedRows);
    // With 10000 bytes and a pitch of 1024 this sends 9 rows; a budget below one row still sends
    // one, so each call makes progress.
    const int rows = static_cast<int>(std::clamp<std::size_t>(maxBytes / pitch, 1, left));
    const int first = _uploadedRows;
    _uploadedRows += rows;
    const bool last = _uploadedRows >= _pixelHeight;
    if (last) _uploadPending = false;  // the renderer may drop the pixels at the last rows
    if (!r->uploadRows(*this, first, rows, last)) {
        // The renderer could not take rows: the whole texture goes up at once.
        _uploadPending = false;
        r->upload(*this);
        return startWarmUps(*r);
    }
    if (!last) return false;
    Redraw::request();
    return startWarmUps(*r);
}

bool ConcreteTexture::startWarmUps(Renderer& renderer) {
    _warmUpsDone = 0;
    // Without a handle from this renderer there is nothing to warm. With two draws to make, this
    // call returns false, the next step false and the one after true.
    _warmUps = _native && _owner == &renderer ? renderer.warmUpDraws() : 0;
    return _warmUps == 0;
}

void ConcreteTexture::uploaded() {
    _uploadPending = false;
    _uploadedRows = _pixelHeight;
    // The null renderer never uploads, so pixels stay for it; real uploads drop the copy.
    if (!_keepPixels) _pixels.reset();
}

}  // namespace engine
