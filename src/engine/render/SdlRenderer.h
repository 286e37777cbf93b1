#pragma once

#include <vector>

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

    /// GL drawn by the CPU (Mesa's llvmpipe) compiles drawing code for each kind of texture it draws,
    /// telling apart each side that is a power of two: a picture with one such side (1024 x 768) would
    /// cost a compile of its own, tens of milliseconds in the frame that first shows it. With padding
    /// on, such a texture gets one or two more columns (or rows) copying its edge, so that it is of
    /// the kind that no side is a power of two, and draws sample only its own pixels (the same
    /// picture). On by default for software GL; textures uploaded before a change keep their shape.
    bool padsTextureShapes() const { return _padShapes; }
    void setPadTextureShapes(bool on) { _padShapes = on; }
    /// Extra columns and rows the native texture of a `width` x `height` picture gets.
    struct Padding {
        int columns = 0;
        int rows = 0;
    };
    Padding paddingOf(int width, int height) const;

protected:
    void applyClipRect(const std::optional<Rectangle>& pixels) override;
    void flush() override;

private:
    /// Sends the pad columns and rows of the given rows of a padded texture.
    bool uploadPadding(ConcreteTexture& texture, int firstRow, int rows, bool last, Padding pad);

    SDL_Renderer* _renderer = nullptr;
    ConcreteTexture* _target = nullptr;
    bool _padShapes = false;
    /// Vertices of a draw of a padded texture, their coordinates mapped onto its pixels.
    std::vector<Vertex> _mapped;
};

}  // namespace engine
