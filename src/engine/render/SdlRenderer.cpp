/*
 * Draws batches of triangles through an SDL_Renderer and manages the SDL textures behind
 * ConcreteTexture objects. A draw first makes sure its texture has a handle owned by this
 * renderer, uploading it if needed, then passes the vertices to SDL. Uploads go whole or in steps
 * of rows, and may add edge pixels to one side; draws detect this from the native size and adjust
 * the texture coordinates. The current target, kept in _target, decides the reported size and must
 * be reset before its texture is destroyed. Handles are valid only with the renderer that made
 * them, so ownership is checked before each is reused or freed.
 */
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/render/ConcreteTexture.h"

namespace engine {

// drawTriangles casts Vertex arrays straight to SDL_Vertex, so size and field offsets have to
// agree; a changed field order stops the build here instead of garbling draws.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
bool powerOfTwo(int n) {
    // Clearing the lowest set bit leaves zero only for a power of two: 1024 & 1023 is 0, 768 & 767
    // is 512. Zero would pass the bit test, hence n > 0.
    return n > 0 && (n & (n - 1)) == 0;
}

// Extra pixels that make a power-of-two side one that is not (1 -> 3, 2 -> 3, 1024 -> 1025).
int padFor(int side) {
    // Only a side of 1 is followed directly by another power of two (2), so it needs two extra
    // pixels.
    return powerOfTwo(side + 1) ? 2 : 1;
}

// Whether the GL of the renderer draws on the CPU (llvmpipe, softpipe, swrast).
bool softwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Comparing six characters also accepts the driver names that begin with "opengl", such as
    // "opengles2".
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    // The function is looked up at run time, so nothing here links against GL. It needs a current
    // GL context, which is why the constructor asks only after creating the renderer.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    const auto* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : nullptr;
    // Without a name the GL counts as hardware, which leaves padding off.
    if (!name) return false;
    for (const char* kind : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (std::strstr(name, kind)) return true;
    return false;
}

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
    // On failure _renderer stays null, which leads into the software attempt below. That attempt
    // does not pass the vsync flag.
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
    // If the query fails, warm-ups stay off.
    setWarmUp(SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0);
    _padShapes = softwareGl(_renderer);
}

SdlRenderer::Padding SdlRenderer::paddingOf(int width, int height) const {
    // Padding applies only when exactly one side is a power of two: 1024 x 768 gets {1, 0}, 768 x
    // 512 gets {0, 1}, while 1024 x 512 and 700 x 300 get none.
    if (!_padShapes || width <= 0 || height <= 0 || powerOfTwo(width) == powerOfTwo(height)) return {};
    if (powerOfTwo(width)) return {padFor(width), 0};
    return {0, padFor(height)};
}

SdlRenderer::~SdlRenderer() {
    // Must come before SDL_DestroyRenderer, which frees the renderer's textures itself: a
    // ConcreteTexture still holding a handle would then point at freed memory.
    releaseAllTextures();
    if (Renderer::current() == this) Renderer::setCurrent(nullptr);
    SDL_DestroyRenderer(_renderer);
}

int SdlRenderer::outputWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    // While a render target is current its size is the answer, so readPixels with an empty rect
    // covers that target and not the window.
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
    // The colour is split into bytes (0xFF8000 gives 255, 128, 0) and alpha is rounded, 0.5
    // becoming 128. Alpha has to be within 0..1, as nothing clamps it.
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
        // A handle made by another renderer means nothing to this one, so the texture is uploaded
        // again here.
        if (!t->nativeHandle() || t->nativeOwner() != this) upload(*t);
        native = static_cast<SDL_Texture*>(t->nativeHandle());
        // The upload failed: the batch is skipped and not counted in the statistics.
        if (!native) return;
        // SDL keeps the blend mode on the texture, and one texture may be drawn with several
        // modes, so it is set for each draw.
        SDL_SetTextureBlendMode(native, toSdl(mode));
        if (!_target) noteTexturedDraw(mode);
        int nativeWidth = 0, nativeHeight = 0;
        // Padding is recognised by comparing sizes, not by asking paddingOf, so textures uploaded
        // before a change of the setting still map correctly. For a 1024-pixel picture in a
        // 1025-pixel texture, u = 1 becomes 1024/1025, the picture's right edge.
        if (!t->isRenderTarget() &&
            SDL_QueryTexture(native, nullptr, nullptr, &nativeWidth, &nativeHeight) == 0 &&
            (nativeWidth != t->pixelWidth() || nativeHeight != t->pixelHeight()) && nativeWidth > 0 &&
            nativeHeight > 0) {
            // A padded texture: the coordinates of the picture map onto its own pixels only.
            const float su = static_cast<float>(t->pixelWidth()) / static_cast<float>(nativeWidth);
            const float sv = static_cast<float>(t->pixelHeight()) / static_cast<float>(nativeHeight);
            // The caller's vertices are const, so a copy is scaled. The member vector keeps its
            // capacity between draws, which saves an allocation per batch.
            _mapped.assign(vertices, vertices + numVertices);
            for (Vertex& v : _mapped) {
                v.u *= su;
                v.v *= sv;
            }
            vertices = _mapped.data();
        }
    } else {
        // With no texture, SDL takes the blend mode from the renderer's draw state.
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
            // Failing here leaves the previous target and its clip in place.
            if (!createTarget(*target)) return false;
        }
        native = static_cast<SDL_Texture*>(target->nativeHandle());
    }
    if (SDL_SetRenderTarget(_renderer, native) != 0) {
        Log::warning(std::string("Render target failed: ") + SDL_GetError());
        return false;
    }
    // Set only once SDL has accepted the switch, so _target keeps matching SDL's own state.
    _target = target;
    setClipRect(std::nullopt);  // each target starts whole; SDL would bring back the output's old clip
    return true;
}

void SdlRenderer::applyClipRect(const std::optional<Rectangle>& pixels) {
    if (!pixels) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // Fractions are cut off (10.7 becomes 10) and negative sizes become 0.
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
    // A render target has no picture to send; it only needs its native texture.
    if (texture.isRenderTarget()) {
        createTarget(texture);
        return;
    }
    SDL_Surface* pixels = texture.pixels();
    if (!pixels) return;  // pixels already dropped: uploaded to a renderer that is gone
    const Padding pad = paddingOf(pixels->w, pixels->h);
    // A padded texture goes through uploadRows in one step, which also marks it uploaded. If that
    // fails, the plain path below uploads it without padding.
    if ((pad.columns || pad.rows) && uploadRows(texture, 0, pixels->h, true)) return;
    // Only the renderer that made a handle can destroy it, so the old owner is asked to.
    if (texture.nativeHandle() && texture.nativeOwner() && texture.nativeOwner() != this) {
        texture.nativeOwner()->release(texture);
    }
    // SDL reads this hint when a texture is created, so it has to be set before the call.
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
    // Rows are copied raw into an RGBA32 texture, and uploadPadding counts on 4 bytes per pixel,
    // so other formats are refused.
    if (!pixels || texture.isRenderTarget() || pixels->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    // Row 0 starts afresh with a new native texture, even if one exists; later steps only continue
    // one that this renderer owns.
    if (firstRow == 0 || !texture.nativeHandle() || texture.nativeOwner() != this) {
        if (firstRow != 0) return false;  // the first rows went elsewhere: start again whole
        if (texture.nativeHandle() && texture.nativeOwner()) texture.nativeOwner()->release(texture);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, texture.smoothing() ? "linear" : "nearest");
        const Padding pad = paddingOf(pixels->w, pixels->h);
        SDL_Texture* native = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                pixels->w + pad.columns, pixels->h + pad.rows);
        if (!native) return false;
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
        texture.setNative(native, this);
    }
    // The rectangle covers the picture's own columns; any pad is filled by uploadPadding.
    const SDL_Rect rect{0, firstRow, pixels->w, rows};
    const auto* data =
        static_cast<const Uint8*>(pixels->pixels) + static_cast<std::size_t>(firstRow) * pixels->pitch;
    if (SDL_UpdateTexture(static_cast<SDL_Texture*>(texture.nativeHandle()), &rect, data, pixels->pitch) !=
        0) {
        // A partly filled texture is dropped, so the caller can start again with a whole upload.
        release(texture);
        return false;
    }
    int nativeWidth = 0, nativeHeight = 0;
    SDL_QueryTexture(static_cast<SDL_Texture*>(texture.nativeHandle()), nullptr, nullptr, &nativeWidth,
                     &nativeHeight);
    // The pad is derived from the texture as created, so changing the setting between two steps
    // cannot alter its layout. A failed query leaves negative values, which the test below
    // ignores.
    const Padding pad{nativeWidth - pixels->w, nativeHeight - pixels->h};
    if ((pad.columns > 0 || pad.rows > 0) && !uploadPadding(texture, firstRow, rows, last, pad)) {
        release(texture);
        return false;
    }
    if (last) texture.uploaded();
    return true;
}

// Linear filtering at the picture's edge blends with the neighbouring pad pixel. Copies of the
// edge there keep the colour unchanged. As paddingOf extends one side at most, a texture gets
// either pad columns or pad rows.
bool SdlRenderer::uploadPadding(ConcreteTexture& texture, int firstRow, int rows, bool last, Padding pad) {
    SDL_Surface* pixels = texture.pixels();
    auto* native = static_cast<SDL_Texture*>(texture.nativeHandle());
    const auto* base = static_cast<const Uint8*>(pixels->pixels);
    const std::size_t pitch = static_cast<std::size_t>(pixels->pitch);
    if (pad.columns > 0) {
        // The rows' last pixel, repeated in each pad column.
        std::vector<Uint32> edge(static_cast<std::size_t>(rows) * pad.columns);
        for (int y = 0; y < rows; ++y) {
            Uint32 p;
            // Rows are found by pitch, which may exceed w * 4; the last pixel of a 1024-wide row
            // starts at byte 4092.
            std::memcpy(&p, base + (firstRow + y) * pitch + (pixels->w - 1) * 4u, 4);
            for (int c = 0; c < pad.columns; ++c) edge[static_cast<std::size_t>(y) * pad.columns + c] = p;
        }
        const SDL_Rect r{pixels->w, firstRow, pad.columns, rows};
        if (SDL_UpdateTexture(native, &r, edge.data(), pad.columns * 4) != 0) return false;
    }
    // The bottom edge does not depend on the step, so it is sent once, with the last rows.
    if (pad.rows > 0 && last) {
        // The last row, repeated in each pad row (the pad columns' corner included).
        const Uint8* lastRow = base + (pixels->h - 1) * pitch;
        for (int k = 0; k < pad.rows; ++k) {
            const SDL_Rect r{0, pixels->h + k, pixels->w, 1};
            if (SDL_UpdateTexture(native, &r, lastRow, pixels->pitch) != 0) return false;
        }
    }
    return true;
}

void SdlRenderer::release(ConcreteTexture& texture) {
    // Handles of other renderers are left alone, and a second call does nothing.
    if (texture.nativeOwner() == this && texture.nativeHandle()) {
        // Switches back to the output first, so neither SDL nor _target keeps pointing at a
        // destroyed texture. This also lifts the clip.
        if (_target == &texture) setRenderTarget(nullptr);
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture.nativeHandle()));
        texture.setNative(nullptr, nullptr);
    }
}

bool SdlRenderer::createTarget(ConcreteTexture& texture) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, texture.smoothing() ? "linear" : "nearest");
    // SDL refuses textures without area, so an empty side becomes 1 pixel.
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
    // name() makes its own query and ends at "sdl" if that fails too.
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
