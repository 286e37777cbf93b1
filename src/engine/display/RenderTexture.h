#pragma once

#include <memory>

#include "engine/core/Matrix.h"
#include "engine/render/Renderer.h"

namespace engine {

class ConcreteTexture;
class DisplayObject;

/// Draws display objects into textures and bitmaps with the current renderer (flatten, getCountryImage,
/// screenshots). Under the null renderer the results are transparent.
class RenderTexture {
public:
    /// Draws `object` (its own transform ignored; `matrix` maps its space to the texture's points) into a
    /// new texture of width x height points at `scale` pixels per point.
    static std::shared_ptr<ConcreteTexture> draw(DisplayObject& object, float width, float height,
                                                 const Matrix& matrix = {}, float scale = 1.0f);
    /// The same into a bitmap (RGBA32, straight alpha) of the object's local bounds at `scale`.
    static SurfacePtr drawToSurface(DisplayObject& object, float scale = 1.0f);
    /// Saves a bitmap as PNG; false (and a log line) on failure.
    static bool savePng(SDL_Surface* surface, const std::string& path);
};

}  // namespace engine
