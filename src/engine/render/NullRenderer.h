#pragma once

#include "engine/render/Renderer.h"

namespace engine {

/// Draws nothing, counts calls and triangles: for logic tests and runs without any video driver. A
/// triangle entirely outside the clip rectangle is not counted, as a clipping backend would not draw it.
class NullRenderer : public Renderer {
public:
    NullRenderer(int width, int height) : _width(width), _height(height) {}
    ~NullRenderer() override;

    int outputWidth() const override { return _width; }
    int outputHeight() const override { return _height; }
    void clear(std::uint32_t, float) override {}
    void drawTriangles(const ConcreteTexture* texture, const Vertex* vertices, int numVertices,
                       const int* indices, int numIndices, BlendMode mode) override;
    void present() override {}
    bool setRenderTarget(ConcreteTexture* target) override;
    SurfacePtr readPixels(const Rectangle& rect = {}) override;
    ConcreteTexture* renderTarget() const override { return _target; }
    void upload(ConcreteTexture&) override {}
    void release(ConcreteTexture&) override {}
    bool createTarget(ConcreteTexture&) override { return true; }
    bool producesPixels() const override { return false; }
    std::string name() const override { return "null"; }

private:
    int _width, _height;
    ConcreteTexture* _target = nullptr;
};

}  // namespace engine
