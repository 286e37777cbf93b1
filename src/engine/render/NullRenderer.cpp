#include "engine/render/NullRenderer.h"

#include <SDL.h>

#include "engine/render/ConcreteTexture.h"

namespace engine {

NullRenderer::~NullRenderer() {
    if (Renderer::current() == this) Renderer::setCurrent(nullptr);
}

void NullRenderer::drawTriangles(const ConcreteTexture*, const Vertex*, int, const int*, int numIndices,
                                 BlendMode) {
    stats().drawCalls++;
    stats().triangles += numIndices / 3;
}

bool NullRenderer::setRenderTarget(ConcreteTexture* target) {
    _target = target;
    return true;
}

SurfacePtr NullRenderer::readPixels(const Rectangle& rect) {
    int w = _target ? _target->pixelWidth() : _width;
    int h = _target ? _target->pixelHeight() : _height;
    if (!rect.isEmpty()) {
        w = static_cast<int>(rect.width);
        h = static_cast<int>(rect.height);
    }
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w > 0 ? w : 1, h > 0 ? h : 1, 32, SDL_PIXELFORMAT_RGBA32));
    if (s) SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

}  // namespace engine
