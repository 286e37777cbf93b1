/*
 * Implements a renderer that only keeps count: draws change the statistics, and a readback returns
 * a blank surface of the right size. The clip rectangle decides which triangles count, and the
 * render target decides the default readback size.
 */
#include "engine/render/NullRenderer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/render/ConcreteTexture.h"

namespace engine {

NullRenderer::~NullRenderer() {
    if (Renderer::current() == this) Renderer::setCurrent(nullptr);
}

void NullRenderer::drawTriangles(const ConcreteTexture*, const Vertex* vertices, int numVertices,
                                 const int* indices, int numIndices, BlendMode) {
    stats().drawCalls++;
    const std::optional<Rectangle>& clip = clipRect();
    if (!clip) {
        stats().triangles += numIndices / 3;
        return;
    }
    for (int i = 0; i + 2 < numIndices; i += 3) {
        float l = 0, t = 0, r = 0, b = 0;
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const int idx = indices[i + k];
            // A triangle with an index outside the vertex array is left uncounted rather than
            // read.
            if (idx < 0 || idx >= numVertices) {
                valid = false;
                break;
            }
            const Vertex& v = vertices[idx];
            l = k ? std::min(l, v.x) : v.x;
            t = k ? std::min(t, v.y) : v.y;
            r = k ? std::max(r, v.x) : v.x;
            b = k ? std::max(b, v.y) : v.y;
        }
        // Compares bounding boxes, so a slanted triangle may count though it only passes near a
        // corner. Merely touching an edge does not count.
        if (valid && l < clip->right() && r > clip->x && t < clip->bottom() && b > clip->y)
            stats().triangles++;
    }
}

bool NullRenderer::setRenderTarget(ConcreteTexture* target) {
    _target = target;
    // The old clip does not carry over to the new target.
    setClipRect(std::nullopt);
    return true;
}

SurfacePtr NullRenderer::readPixels(const Rectangle& rect) {
    int w = _target ? _target->pixelWidth() : _width;
    int h = _target ? _target->pixelHeight() : _height;
    // An empty rectangle means the whole target or output.
    if (!rect.isEmpty()) {
        w = static_cast<int>(rect.width);
        h = static_cast<int>(rect.height);
    }
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w > 0 ? w : 1, h > 0 ? h : 1, 32, SDL_PIXELFORMAT_RGBA32));
    if (s) SDL_FillRect(s.get(), nullptr, 0);
    return s;
}

}  // namespace engine
