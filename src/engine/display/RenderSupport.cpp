/*
 * Turns the display tree's drawing calls into batched renderer calls. renderChild() pushes a
 * child's state, lets the child or its filter draw, and pops the state again. Shapes are
 * transformed to target pixels as they are added, so a new matrix or alpha does not break a batch.
 * A batch is sent when the texture root, blend mode or clip changes, when it is full, or when
 * finishBatch() is called. The pending batch must also be sent before the render target is
 * switched.
 */
#include "engine/display/RenderSupport.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/display/DisplayObject.h"
#include "engine/display/FragmentFilter.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
// Keeps single batches within what every backend takes comfortably.
constexpr size_t MAX_BATCH_VERTICES = 65536;
}  // namespace

// Starts from the clip already set on the renderer, so clips pushed here can narrow it but not
// widen it.
RenderSupport::RenderSupport(Renderer& renderer, const Matrix& projection)
    : _renderer(renderer), _clip(renderer.clipRect()), _clipAtStart(renderer.clipRect()) {
    _state.matrix = projection;
    _rootScale = std::sqrt(projection.a * projection.a + projection.b * projection.b);
    _vertices.reserve(1024);
    _indices.reserve(1536);
}

RenderSupport::~RenderSupport() {
    finishBatch();
    // A non-empty stack means a push was left without its pop, so the renderer gets back the clip
    // it had at the start.
    if (!_clipStack.empty()) _renderer.setClipRect(_clipAtStart);
}

float RenderSupport::pixelScale() const {
    const Matrix& m = _state.matrix;
    // Length of the transformed x axis, which rotation leaves unchanged: a = 3, b = 4 gives 5
    // pixels per unit.
    return std::sqrt(m.a * m.a + m.b * m.b);
}

void RenderSupport::pushState(const Matrix& local, float alpha, BlendMode mode) {
    _stack.push_back(_state);
    // The local matrix applies first, then the parent's. Alpha multiplies down the tree: 0.5
    // inside 0.5 gives 0.25.
    _state.matrix = local.then(_state.matrix);
    _state.alpha *= alpha;
    if (mode != BlendMode::Auto) _state.blend = mode;
}

void RenderSupport::popState() {
    if (_stack.empty()) return;
    _state = _stack.back();
    _stack.pop_back();
}

void RenderSupport::pushClipRect(const Rectangle& local) {
    // The clip belongs to the renderer, not to the vertices, so shapes batched under the old clip
    // must be sent before it changes.
    finishBatch();
    _clipStack.push_back(_clip);
    const Rectangle r = _state.matrix.transformRect(local);
    const float l = std::round(r.x), t = std::round(r.y);
    // Rounds the edges rather than the width, so neighbouring clips that share an edge leave no
    // gap: 10.4 to 20.6 becomes 10 to 21, 11 pixels wide.
    Rectangle pixels{l, t, std::round(r.right()) - l, std::round(r.bottom()) - t};
    if (pixels.width < 0) pixels.width = 0;
    if (pixels.height < 0) pixels.height = 0;
    _clip = _clip ? _clip->intersection(pixels) : pixels;
    _renderer.setClipRect(_clip);
}

void RenderSupport::popClipRect() {
    if (_clipStack.empty()) return;
    finishBatch();
    _clip = _clipStack.back();
    _clipStack.pop_back();
    _renderer.setClipRect(_clip);
}

// Compares the bounding box of the new vertices with the clip. A box that merely touches the
// clip's edge counts as outside, and a rotated shape may pass although none of it shows.
bool RenderSupport::visible(size_t from) const {
    if (!_clip) return true;
    if (_clip->isEmpty() || from >= _vertices.size()) return false;
    float l = _vertices[from].x, t = _vertices[from].y, r = l, b = t;
    for (size_t i = from + 1; i < _vertices.size(); ++i) {
        l = std::min(l, _vertices[i].x);
        t = std::min(t, _vertices[i].y);
        r = std::max(r, _vertices[i].x);
        b = std::max(b, _vertices[i].y);
    }
    return l < _clip->right() && r > _clip->x && t < _clip->bottom() && b > _clip->y;
}

void RenderSupport::beginBatch(const ConcreteTexture* root, BlendMode mode) {
    // Compares root textures, so regions of one atlas share a batch. The size is checked before a
    // shape is added, so the last shape may take the batch over the limit.
    if (root != _batchTexture || mode != _batchBlend || _vertices.size() >= MAX_BATCH_VERTICES) {
        finishBatch();
        _batchTexture = root;
        _batchBlend = mode;
    }
}

void RenderSupport::batchQuad(const Vertex (&quad)[4], const Texture* texture) {
    beginBatch(texture ? texture->root() : nullptr, _state.blend);
    const Matrix& m = _state.matrix;
    const float alpha = _state.alpha;
    const int base = static_cast<int>(_vertices.size());
    for (const Vertex& in : quad) {
        Vertex v = in;
        v.x = m.a * in.x + m.c * in.y + m.tx;
        v.y = m.b * in.x + m.d * in.y + m.ty;
        // Rounds to nearest: vertex alpha 200 at alpha 0.5 becomes 100.
        if (alpha < 1) v.a = static_cast<std::uint8_t>(in.a * alpha + 0.5f);
        if (texture) texture->toRootUV(v.u, v.v);
        _vertices.push_back(v);
    }
    if (!visible(static_cast<size_t>(base))) {
        // Takes the four vertices back out. This must happen before any indices are added, or they
        // would point at removed vertices.
        _vertices.resize(static_cast<size_t>(base));
        return;
    }
    // Corners come top-left, top-right, bottom-left, bottom-right. SDL 2.26's software
    // renderer turns axis-aligned quads into rectangle blits and gets two cases wrong:
    // a textured quad split along the top-right/bottom-left diagonal becomes a wrong
    // source rectangle that reads past the texture, and an untextured quad split along
    // the other diagonal loses its blend mode. Each kind gets the split that works.
    if (texture)
        _indices.insert(_indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
    else
        _indices.insert(_indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
}

void RenderSupport::batchTriangles(const Vertex* vertices, int numVertices, const int* indices,
                                   int numIndices, const Texture* texture) {
    if (numVertices <= 0 || numIndices <= 0) return;
    beginBatch(texture ? texture->root() : nullptr, _state.blend);
    const Matrix& m = _state.matrix;
    const float alpha = _state.alpha;
    const int base = static_cast<int>(_vertices.size());
    for (int i = 0; i < numVertices; ++i) {
        Vertex v = vertices[i];
        v.x = m.a * vertices[i].x + m.c * vertices[i].y + m.tx;
        v.y = m.b * vertices[i].x + m.d * vertices[i].y + m.ty;
        if (alpha < 1) v.a = static_cast<std::uint8_t>(vertices[i].a * alpha + 0.5f);
        if (texture) texture->toRootUV(v.u, v.v);
        _vertices.push_back(v);
    }
    if (!visible(static_cast<size_t>(base))) {
        _vertices.resize(static_cast<size_t>(base));
        return;
    }
    for (int i = 0; i < numIndices; ++i) {
        int idx = indices[i];
        if (idx < 0 || idx >= numVertices) idx = 0;  // a bad index must not read outside the batch
        // Indices are relative to the caller's array and are shifted to this shape's place in the
        // batch: with base 8, index 2 becomes 10.
        _indices.push_back(base + idx);
    }
}

void RenderSupport::finishBatch() {
    // An empty batch costs no renderer call and is not counted, so calling this repeatedly does no
    // harm. The texture and blend mode stay set, and a following shape that matches them carries
    // on from there.
    if (_vertices.empty()) return;
    _renderer.drawTriangles(_batchTexture, _vertices.data(), static_cast<int>(_vertices.size()),
                            _indices.data(), static_cast<int>(_indices.size()), _batchBlend);
    ++_drawCalls;
    _vertices.clear();
    _indices.clear();
}

void RenderSupport::renderChild(DisplayObject& child) {
    if (!child.visible() || child.alpha() <= 0 || child.scaleX() == 0 || child.scaleY() == 0) return;
    // Pushed before the filter runs, because the filter reads pixelScale() to size its bitmap and
    // draws its result in the child's space.
    pushState(child.transformationMatrix(), child.alpha(), child.blendMode());
    if (child.filter() && !child.filter()->isIdentity() && _renderer.producesPixels()) {
        child.filter()->render(child, *this);
    } else {
        child.render(*this);
    }
    popState();
}

void RenderSupport::renderRoot(DisplayObject& object) {
    renderChild(object);
}

// Saves the renderer's target and clip, draws into a scratch texture, reads the pixels back and
// restores both, also when the target is refused or reading fails. This allows nested use, such as
// a filtered child inside a flattened sprite.
SurfacePtr RenderSupport::drawOffscreen(Renderer& renderer, int pw, int ph, const Matrix& projection,
                                        const std::function<void(RenderSupport&)>& draw) {
    if (pw <= 0 || ph <= 0) return nullptr;
    ConcreteTexture* previous = renderer.renderTarget();
    const std::optional<Rectangle> previousClip = renderer.clipRect();
    ConcreteTexture scratch(pw, ph, TextureOptions{}, true);
    if (!renderer.setRenderTarget(&scratch)) {
        renderer.setRenderTarget(previous);
        renderer.setClipRect(previousClip);
        return nullptr;
    }
    renderer.clear(0, 0);
    {
        RenderSupport inner(renderer, projection);
        draw(inner);
        inner.finishBatch();
    }
    // Read while the scratch texture is still the target and after the inner support has sent its
    // last batch.
    SurfacePtr pixels = renderer.readPixels();
    renderer.setRenderTarget(previous);
    renderer.setClipRect(previousClip);
    renderer.release(scratch);
    if (!pixels) return nullptr;
    // Blending into a cleared target leaves premultiplied colours; textures are straight alpha.
    auto* p = static_cast<std::uint8_t*>(pixels->pixels);
    for (int y = 0; y < pixels->h; ++y) {
        std::uint8_t* row = p + y * pixels->pitch;
        for (int x = 0; x < pixels->w; ++x) {
            std::uint8_t* px = row + x * 4;
            unsigned a = px[3];
            if (a == 0) {
                px[0] = px[1] = px[2] = 0;
            } else if (a < 255) {
                // Divides the colour by alpha, with a / 2 for rounding: 64 at alpha 128 becomes
                // (16320 + 64) / 128 = 128. The min catches a colour slightly above its alpha,
                // where 130 at 128 would give 259.
                for (int c = 0; c < 3; ++c)
                    px[c] = static_cast<std::uint8_t>(std::min(255u, (px[c] * 255u + a / 2) / a));
            }
        }
    }
    return pixels;
}

}  // namespace engine
