#include "engine/render/ConcreteTexture.h"

#include <SDL.h>

#include <unordered_set>

#include "engine/core/Redraw.h"
#include "engine/core/ResourceCounters.h"

namespace engine {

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
    if (_owner && _native) _owner->release(*this);
}

void ConcreteTexture::setPixels(SurfacePtr pixels) {
    if (pixels && pixels->format->format != SDL_PIXELFORMAT_RGBA32) {
        pixels.reset(SDL_ConvertSurfaceFormat(pixels.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    if (_owner && _native) _owner->release(*this);
    _pixels = std::move(pixels);
    _pixelWidth = _pixels ? _pixels->w : 0;
    _pixelHeight = _pixels ? _pixels->h : 0;
    count();
    Redraw::request();
    if (Renderer* r = Renderer::current()) r->upload(*this);
}

void ConcreteTexture::count() {
    const long long bytes = 4LL * _pixelWidth * _pixelHeight;
    ResourceCounters::addTextureBytes(bytes - _countedBytes);
    _countedBytes = bytes;
}

void ConcreteTexture::uploaded() {
    // The null renderer never uploads, so pixels stay for it; real uploads drop the copy.
    if (!_keepPixels) _pixels.reset();
}

}  // namespace engine
