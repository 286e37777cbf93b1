#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/render/ConcreteTexture.h"

namespace engine {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
SDL_BlendMode toSdl(BlendMode m) {
    switch (m) {
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            return SDL_BLENDMODE_MUL;
        case BlendMode::None:
            return SDL_BLENDMODE_NONE;
        default:
            return SDL_BLENDMODE_BLEND;
    }
}
}  // namespace

SdlRenderer::SdlRenderer(SDL_Window* window, bool software, bool vsync) {
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!software) _renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
    if (!_renderer) {
        if (!software)
            Log::warning(std::string("No accelerated renderer (") + SDL_GetError() + "), using software");
        _renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!_renderer) throw std::runtime_error(std::string("Cannot create a renderer: ") + SDL_GetError());
    // A GPU driver (or GL drawn by the CPU) prepares each new kind of texture on its first draw: warm
    // loaded textures up. SDL's own software renderer has nothing to prepare.
    SDL_RendererInfo info;
    setWarmUp(SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0);
}

SdlRenderer::~SdlRenderer() {
    releaseAllTextures();
    if (Renderer::current() == this) Renderer::setCurrent(nullptr);
    SDL_DestroyRenderer(_renderer);
}

int SdlRenderer::outputWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    if (_target) return _target->pixelWidth();
    return w;
}

int SdlRenderer::outputHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    if (_target) return _target->pixelHeight();
    return h;
}

void SdlRenderer::clear(std::uint32_t color, float alpha) {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, (color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff,
                           static_cast<Uint8>(alpha * 255 + 0.5f));
    SDL_RenderClear(_renderer);
}

void SdlRenderer::drawTriangles(const ConcreteTexture* texture, const Vertex* vertices, int numVertices,
                                const int* indices, int numIndices, BlendMode mode) {
    SDL_Texture* native = nullptr;
    if (texture) {
        auto* t = const_cast<ConcreteTexture*>(texture);
        // A texture whose upload goes in steps is finished before it shows, never drawn half sent.
        if (t->uploadPending()) t->uploadStep(static_cast<std::size_t>(-1));
        if (!t->nativeHandle() || t->nativeOwner() != this) upload(*t);
        native = static_cast<SDL_Texture*>(t->nativeHandle());
        if (!native) return;
        SDL_SetTextureBlendMode(native, toSdl(mode));
        if (!_target) noteTexturedDraw(mode);
    } else {
        SDL_SetRenderDrawBlendMode(_renderer, toSdl(mode));
    }
    SDL_RenderGeometry(_renderer, native, reinterpret_cast<const SDL_Vertex*>(vertices), numVertices, indices,
                       numIndices);
    stats().drawCalls++;
    stats().triangles += numIndices / 3;
}

void SdlRenderer::flush() {
    SDL_RenderFlush(_renderer);
}

void SdlRenderer::present() {
    SDL_RenderPresent(_renderer);
}

bool SdlRenderer::setRenderTarget(ConcreteTexture* target) {
    SDL_Texture* native = nullptr;
    if (target) {
        if (!target->nativeHandle() || target->nativeOwner() != this) {
            if (!createTarget(*target)) return false;
        }
        native = static_cast<SDL_Texture*>(target->nativeHandle());
    }
    if (SDL_SetRenderTarget(_renderer, native) != 0) {
        Log::warning(std::string("Render target failed: ") + SDL_GetError());
        return false;
    }
    _target = target;
    setClipRect(std::nullopt);  // each target starts whole; SDL would bring back the output's old clip
    return true;
}

void SdlRenderer::applyClipRect(const std::optional<Rectangle>& pixels) {
    if (!pixels) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    const SDL_Rect r{static_cast<int>(pixels->x), static_cast<int>(pixels->y),
                     std::max(0, static_cast<int>(pixels->width)),
                     std::max(0, static_cast<int>(pixels->height))};
    SDL_RenderSetClipRect(_renderer, &r);
}

SurfacePtr SdlRenderer::readPixels(const Rectangle& rect) {
    SDL_Rect r{0, 0, outputWidth(), outputHeight()};
    if (!rect.isEmpty()) {
        r = {static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
             static_cast<int>(rect.height)};
    }
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) return s;
    if (SDL_RenderReadPixels(_renderer, &r, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        Log::warning(std::string("Reading pixels failed: ") + SDL_GetError());
        return nullptr;
    }
    return s;
}

void SdlRenderer::upload(ConcreteTexture& texture) {
    if (texture.isRenderTarget()) {
        createTarget(texture);
        return;
    }
    SDL_Surface* pixels = texture.pixels();
    if (!pixels) return;  // pixels already dropped: uploaded to a renderer that is gone
    if (texture.nativeHandle() && texture.nativeOwner() && texture.nativeOwner() != this) {
        texture.nativeOwner()->release(texture);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, texture.smoothing() ? "linear" : "nearest");
    SDL_Texture* native = SDL_CreateTextureFromSurface(_renderer, pixels);
    if (!native) {
        Log::warning(std::string("Texture upload failed: ") + SDL_GetError());
        return;
    }
    texture.setNative(native, this);
    texture.uploaded();
}

bool SdlRenderer::uploadRows(ConcreteTexture& texture, int firstRow, int rows, bool last) {
    SDL_Surface* pixels = texture.pixels();
    if (!pixels || texture.isRenderTarget() || pixels->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    if (firstRow == 0 || !texture.nativeHandle() || texture.nativeOwner() != this) {
        if (firstRow != 0) return false;  // the first rows went elsewhere: start again whole
        if (texture.nativeHandle() && texture.nativeOwner()) texture.nativeOwner()->release(texture);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, texture.smoothing() ? "linear" : "nearest");
        SDL_Texture* native = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                pixels->w, pixels->h);
        if (!native) return false;
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
        texture.setNative(native, this);
    }
    const SDL_Rect rect{0, firstRow, pixels->w, rows};
    const auto* data =
        static_cast<const Uint8*>(pixels->pixels) + static_cast<std::size_t>(firstRow) * pixels->pitch;
    if (SDL_UpdateTexture(static_cast<SDL_Texture*>(texture.nativeHandle()), &rect, data, pixels->pitch) !=
        0) {
        release(texture);
        return false;
    }
    if (last) texture.uploaded();
    return true;
}

void SdlRenderer::release(ConcreteTexture& texture) {
    if (texture.nativeOwner() == this && texture.nativeHandle()) {
        if (_target == &texture) setRenderTarget(nullptr);
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture.nativeHandle()));
        texture.setNative(nullptr, nullptr);
    }
}

bool SdlRenderer::createTarget(ConcreteTexture& texture) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, texture.smoothing() ? "linear" : "nearest");
    SDL_Texture* native = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                            texture.pixelWidth() > 0 ? texture.pixelWidth() : 1,
                                            texture.pixelHeight() > 0 ? texture.pixelHeight() : 1);
    if (!native) {
        Log::warning(std::string("Render target creation failed: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    texture.setNative(native, this);
    return true;
}

std::string SdlRenderer::description() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) != 0) return name();
    return std::string(info.name) +
           ((info.flags & SDL_RENDERER_ACCELERATED) ? " (accelerated" : " (software") +
           ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync on)" : ", vsync off)");
}

std::string SdlRenderer::name() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) == 0) return info.name;
    return "sdl";
}

}  // namespace engine
