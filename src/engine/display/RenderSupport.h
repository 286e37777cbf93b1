#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/render/BlendMode.h"
#include "engine/render/Renderer.h"
#include "engine/render/Vertex.h"

namespace engine {

class ConcreteTexture;
class DisplayObject;
class Texture;

/// What a display object draws with. Holds the current transform (local units -> target pixels),
/// alpha and blend mode, and batches consecutive quads and triangles of one texture and blend mode
/// into a single renderer call.
///
/// A custom display object's render() calls batchQuad or batchTriangles with vertices in its own
/// local units and texture coordinates in the texture's own 0..1 space; vertex alpha is multiplied by
/// the current alpha. Children are drawn with renderChild().
class RenderSupport {
public:
    /// `projection` maps the root's units to the target's pixels.
    RenderSupport(Renderer& renderer, const Matrix& projection);
    ~RenderSupport();

    Renderer& renderer() { return _renderer; }
    const Matrix& modelViewMatrix() const { return _state.matrix; }
    float alpha() const { return _state.alpha; }
    BlendMode blendMode() const { return _state.blend; }
    /// Target pixels per local unit along x at the current transform (for choosing bitmap resolution).
    float pixelScale() const;

    /// Applies a local transform, multiplies alpha, sets the blend mode (Auto keeps the current one).
    void pushState(const Matrix& local, float alpha, BlendMode mode);
    void popState();

    /// Clips what follows to a rectangle in local units, within the clip already in force, until the
    /// matching popClipRect. The renderer clips to whole target pixels, axis-aligned: under a rotation
    /// the rectangle's bounding box. Quads and triangles wholly outside are not even sent.
    void pushClipRect(const Rectangle& local);
    void popClipRect();
    /// The clip in force, in target pixels; nullopt: none.
    const std::optional<Rectangle>& clipRect() const { return _clip; }

    /// Draws one quad (vertices 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right). texture null:
    /// solid colour.
    void batchQuad(const Vertex (&quad)[4], const Texture* texture);
    /// Draws indexed triangles (particles, meshes).
    void batchTriangles(const Vertex* vertices, int numVertices, const int* indices, int numIndices,
                        const Texture* texture);
    /// Sends the pending batch to the renderer.
    void finishBatch();

    /// Draws a child: applies its transform, alpha and blend mode, its filter if any, and renders it.
    /// Invisible or fully transparent children are skipped.
    void renderChild(DisplayObject& child);
    /// Draws an object as the root of this support (its own transform applied).
    void renderRoot(DisplayObject& object);

    /// Target pixels per root unit of this support (device pixels per stage unit on screen).
    float rootScale() const { return _rootScale; }

    /// Draws into a fresh offscreen bitmap of pw x ph pixels: `draw` gets a support whose root maps
    /// through `projection`. Returns straight-alpha RGBA32 pixels (nullptr when the renderer cannot).
    /// The caller's pending batch must be finished first.
    static SurfacePtr drawOffscreen(Renderer& renderer, int pw, int ph, const Matrix& projection,
                                    const std::function<void(RenderSupport&)>& draw);

    /// Number of renderer calls made so far by this support.
    int drawCalls() const { return _drawCalls; }

private:
    struct State {
        Matrix matrix;
        float alpha = 1;
        BlendMode blend = BlendMode::Normal;
    };
    void beginBatch(const ConcreteTexture* root, BlendMode mode);
    /// False when the clip in force leaves nothing of vertices [from, end) of the batch to draw.
    bool visible(size_t from) const;

    Renderer& _renderer;
    float _rootScale = 1;
    State _state;
    std::vector<State> _stack;
    std::optional<Rectangle> _clip;
    std::optional<Rectangle> _clipAtStart;  // the renderer's when this support began
    std::vector<std::optional<Rectangle>> _clipStack;
    std::vector<Vertex> _vertices;
    std::vector<int> _indices;
    const ConcreteTexture* _batchTexture = nullptr;
    BlendMode _batchBlend = BlendMode::Normal;
    int _drawCalls = 0;
};

}  // namespace engine
