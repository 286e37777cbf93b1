/*
 * Renders a display object outside the normal frame, into a texture or a bitmap. draw() and
 * drawToSurface() work out the pixel size and the projection, then share drawWith(), which uses
 * the current renderer or makes a blank bitmap when there is none that yields pixels. The object's
 * position, scale and rotation are left out, but its alpha and blend mode count.
 */
#include "engine/display/RenderTexture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/RenderSupport.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/NullRenderer.h"

namespace engine {

namespace {
SurfacePtr drawWith(DisplayObject& object, int pw, int ph, const Matrix& projection) {
    Renderer* r = Renderer::current();
    if (!r || !r->producesPixels()) {
        // Callers still get a bitmap of the requested size, cleared to transparent, so they need
        // no special case when nothing can be drawn.
        SurfacePtr s(
            SDL_CreateRGBSurfaceWithFormat(0, std::max(1, pw), std::max(1, ph), 32, SDL_PIXELFORMAT_RGBA32));
        if (s) SDL_FillRect(s.get(), nullptr, 0);
        return s;
    }
    return RenderSupport::drawOffscreen(*r, pw, ph, projection, [&object](RenderSupport& s) {
        // The object's own alpha, blend mode and filter apply; its position does not.
        s.pushState({}, object.alpha(), object.blendMode());
        object.render(s);
        s.popState();
    });
}
}  // namespace

std::shared_ptr<ConcreteTexture> RenderTexture::draw(DisplayObject& object, float width, float height,
                                                     const Matrix& matrix, float scale) {
    // Rounds up so a partial pixel is kept, and asks for at least one: 10.2 points at scale 2 give
    // 21 pixels.
    int pw = std::max(1, static_cast<int>(std::ceil(width * scale)));
    int ph = std::max(1, static_cast<int>(std::ceil(height * scale)));
    SurfacePtr pixels = drawWith(object, pw, ph, matrix.then(Matrix::scaling(scale, scale)));
    if (!pixels) return nullptr;
    return std::make_shared<ConcreteTexture>(std::move(pixels), TextureOptions{.scale = scale});
}

SurfacePtr RenderTexture::drawToSurface(DisplayObject& object, float scale) {
    Rectangle b = object.getBounds(&object);
    int pw = std::max(1, static_cast<int>(std::ceil(b.width * scale)));
    int ph = std::max(1, static_cast<int>(std::ceil(b.height * scale)));
    // Moves the top-left of the bounds to pixel (0, 0), so content at negative coordinates is not
    // cut off.
    return drawWith(object, pw, ph, Matrix::translation(-b.x, -b.y).then(Matrix::scaling(scale, scale)));
}

bool RenderTexture::savePng(SDL_Surface* surface, const std::string& path) {
    // drawToSurface() can return null, and its result may be passed straight in.
    if (!surface) {
        Log::error("Cannot save " + path + ": no image");
        return false;
    }
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        Log::error("Cannot save " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
