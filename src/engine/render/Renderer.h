#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Rectangle.h"
#include "engine/render/BlendMode.h"
#include "engine/render/Vertex.h"

struct SDL_Surface;

namespace engine {

class ConcreteTexture;

/// Owning pointer on an SDL_Surface (freed with SDL_FreeSurface).
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

/// Draw statistics of the current frame (or render-target pass).
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
};

/// The drawing backend. Display objects never call it directly: they batch quads through RenderSupport,
/// which transforms them and hands whole batches here. One renderer is current at a time (the host's);
/// textures created while it is current are uploaded to it.
class Renderer {
public:
    virtual ~Renderer();

    /// Size of the output (window or offscreen surface) in device pixels.
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;

    /// Clears the current target to a colour (0xRRGGBB) and alpha 0..1.
    virtual void clear(std::uint32_t color, float alpha) = 0;
    /// Draws indexed triangles; vertices in pixels of the current target; `texture` may be null (solid).
    virtual void drawTriangles(const ConcreteTexture* texture, const Vertex* vertices, int numVertices,
                               const int* indices, int numIndices, BlendMode mode) = 0;
    virtual void present() = 0;

    /// Makes a render-target texture current (nullptr: the output). Returns false when unsupported.
    virtual bool setRenderTarget(ConcreteTexture* target) = 0;
    /// The current render target (nullptr: the output).
    virtual ConcreteTexture* renderTarget() const = 0;
    /// Reads pixels of the current target (RGBA32, straight alpha); rect in pixels, empty = whole target.
    virtual SurfacePtr readPixels(const Rectangle& rect = {}) = 0;

    /// Restricts drawing on the current target to a rectangle of its pixels (whole pixels; an empty one
    /// draws nothing); nullopt: the whole target. Making a target current lifts the clip.
    void setClipRect(const std::optional<Rectangle>& pixels) {
        _clip = pixels;
        applyClipRect(_clip);
    }
    const std::optional<Rectangle>& clipRect() const { return _clip; }

    /// Creates the native texture of a ConcreteTexture from its pixels (called on upload).
    virtual void upload(ConcreteTexture& texture) = 0;
    /// Sends `rows` rows of a texture's pixels from `firstRow` (a deferred upload, in steps; the
    /// first step creates the native texture, the `last` one completes it). False when the backend
    /// cannot upload in parts: the caller then uploads the whole texture.
    virtual bool uploadRows(ConcreteTexture& texture, int firstRow, int rows, bool last) {
        (void)texture;
        (void)firstRow;
        (void)rows;
        (void)last;
        return false;
    }
    /// Warm-up draws of a texture whose stepped upload has just finished: the texture drawn once for
    /// each blend mode textures have been drawn with on the output so far (Normal at least), under an
    /// empty clip, so nothing shows. Drivers do their first-use work for a kind of texture when it is
    /// first drawn (software GL compiles the drawing code for each new combination of texture shape,
    /// filtering and blend mode, tens of milliseconds each): a warm-up moves that work into the frames
    /// of the load, one draw a step, instead of the first frame of the screen that shows it.
    /// 0 while warm-ups are off (backends without such first-use work).
    int warmUpDraws() const;
    /// Makes warm-up draw `index` (0 .. warmUpDraws() - 1) of a texture of this renderer and hands it
    /// to the driver at once, so that its cost falls in the caller's step. Leaves the target, the clip
    /// and the frame's statistics as they were; does nothing while a render target is current.
    void warmUp(ConcreteTexture& texture, int index);
    bool warmsUp() const { return _warmUp; }
    void setWarmUp(bool on) { _warmUp = on; }

    /// Releases the native texture (called by the texture's destructor or when the renderer goes).
    virtual void release(ConcreteTexture& texture) = 0;
    /// Creates a native render-target texture for `texture` (pixel size already set on it).
    virtual bool createTarget(ConcreteTexture& texture) = 0;

    /// True for renderers that produce pixels (false for the null renderer).
    virtual bool producesPixels() const = 0;
    virtual std::string name() const = 0;
    /// The name with how it draws, for the start-up line: "opengl (accelerated, vsync on)".
    virtual std::string description() const { return name(); }

    RenderStats& stats() { return _stats; }

    /// The renderer textures are uploaded to; nullptr before the host creates one.
    static Renderer* current();
    static void setCurrent(Renderer* renderer);

protected:
    /// Notes the blend mode of a draw, for the warm-ups (backends call it for textured draws on the
    /// output).
    void noteTexturedDraw(BlendMode mode);
    /// Hands the drawing queued so far to the driver (backends that batch commands).
    virtual void flush() {}
    /// Forgets every texture's native handle; called by backends before they destroy their device.
    void releaseAllTextures();
    /// Makes the backend clip to `pixels` (see setClipRect).
    virtual void applyClipRect(const std::optional<Rectangle>& pixels) { (void)pixels; }

private:
    RenderStats _stats;
    std::optional<Rectangle> _clip;
    bool _warmUp = false;
    /// Blend modes textured draws used on the output, one bit per BlendMode.
    unsigned _drawnBlendModes = 0;
};

}  // namespace engine
