#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Rectangle.h"
#include "engine/core/Redraw.h"

struct SDL_Surface;

namespace engine {

class ConcreteTexture;

/// Options for creating a texture.
struct TextureOptions {
    /// Pixels per stage unit: 1 for "1x" files, 0.5 for "0.5x" ones (same logical size, half the pixels).
    float scale = 1.0f;
    /// Keep a copy of the pixels after upload (for pixel reads such as hit masks).
    bool keepPixels = false;
    /// Linear filtering when scaled (false: nearest).
    bool smoothing = true;
    /// Leave the upload to ConcreteTexture::uploadStep (a loader spreading large uploads over
    /// frames) instead of uploading at creation. Drawing the texture first finishes it.
    bool deferUpload = false;
};

/// A picture to draw: either a ConcreteTexture (owns pixels and the GPU texture) or a SubTexture (a
/// region of another texture, as atlas entries are). Sizes are in stage units (points): pixel size
/// divided by scale. Shared by std::shared_ptr; a texture must outlive nothing: the renderer forgets
/// GPU handles of textures that outlive it.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    virtual ~Texture() = default;

    /// Size in points (the frame's size when the texture is trimmed).
    float width() const { return _frame ? _frame->width : regionWidth(); }
    float height() const { return _frame ? _frame->height : regionHeight(); }
    /// Size in pixels of the texture's region.
    int nativeWidth() const;
    int nativeHeight() const;
    /// Size of the region in points, without the trim frame.
    virtual float regionWidth() const = 0;
    virtual float regionHeight() const = 0;
    float scale() const;
    /// Trim frame: where the region sits in the untrimmed picture (x, y usually <= 0), in points.
    const std::optional<Rectangle>& frame() const { return _frame; }
    void setFrame(std::optional<Rectangle> frame) {
        _frame = frame;
        Redraw::request();
    }

    /// The texture that owns the pixels.
    virtual ConcreteTexture* root() = 0;
    virtual const ConcreteTexture* root() const = 0;
    /// Maps normalised coordinates (0..1) of this texture onto the root texture's coordinates.
    void toRootUV(float& u, float& v) const {
        u = _uvOffsetU + u * _uvScaleU;
        v = _uvOffsetV + v * _uvScaleV;
    }

    // --- creation (uploaded to the current renderer at once when there is one) ---
    /// Copies an SDL surface (any format).
    static std::shared_ptr<ConcreteTexture> fromSurface(SDL_Surface* surface,
                                                        const TextureOptions& options = {});
    /// From RGBA8 pixels (straight alpha), row-major, `width * height * 4` bytes.
    static std::shared_ptr<ConcreteTexture> fromPixels(const std::uint8_t* rgba, int width, int height,
                                                       const TextureOptions& options = {});
    /// Loads a PNG/JPEG file; throws std::runtime_error naming the file when it cannot be read.
    static std::shared_ptr<ConcreteTexture> fromFile(const std::string& path,
                                                     const TextureOptions& options = {});
    /// A solid colour (0xRRGGBB, alpha 0..1) of the given size in points.
    static std::shared_ptr<ConcreteTexture> fromColor(float width, float height, std::uint32_t color,
                                                      float alpha = 1.0f, const TextureOptions& options = {});

protected:
    friend class SubTexture;
    /// Affine map from this texture's UV to the root's, set by SubTexture.
    float _uvScaleU = 1, _uvScaleV = 1, _uvOffsetU = 0, _uvOffsetV = 0;

private:
    std::optional<Rectangle> _frame;
};

}  // namespace engine

// The factories return ConcreteTexture: make it complete for every user of Texture.h.
#include "engine/render/ConcreteTexture.h"
