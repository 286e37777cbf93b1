#pragma once

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

/// The SDL_Renderer backend: batches go to SDL_RenderGeometry. Prefers an accelerated driver and falls
/// back to software; `software` forces the software renderer (headless runs).
class SdlRenderer : public Renderer {
public:
    /// Throws std::runtime_error when no renderer can be created for the window.
    SdlRenderer(SDL_Window* window, bool software, bool vsync);
    ~SdlRenderer() override;

    int outputWidth() const override;
    int outputHeight() const override;
    void clear(std::uint32_t color, float alpha) override;
    void drawTriangles(const ConcreteTexture* texture, const Vertex* vertices, int numVertices,
                       const int* indices, int numIndices, BlendMode mode) override;
    void present() override;
    bool setRenderTarget(ConcreteTexture* target) override;
    SurfacePtr readPixels(const Rectangle& rect = {}) override;
    ConcreteTexture* renderTarget() const override { return _target; }
    void upload(ConcreteTexture& texture) override;
    void release(ConcreteTexture& texture) override;
    bool createTarget(ConcreteTexture& texture) override;
    bool producesPixels() const override { return true; }
    std::string name() const override;
    std::string description() const override;
    bool uploadRows(ConcreteTexture& texture, int firstRow, int rows, bool last) override;

    SDL_Renderer* sdlRenderer() const { return _renderer; }

protected:
    void applyClipRect(const std::optional<Rectangle>& pixels) override;
    void flush() override;

private:
    SDL_Renderer* _renderer = nullptr;
    ConcreteTexture* _target = nullptr;
};

}  // namespace engine
