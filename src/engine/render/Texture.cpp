/*
 * Answers size queries in pixels and builds ConcreteTextures from surfaces, raw pixels, image
 * files or a plain colour. Each factory prepares an SDL surface and moves its ownership into the
 * new texture along with the options. Failures to make or read that surface are thrown as
 * exceptions, so callers never get a null texture.
 */
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/render/ConcreteTexture.h"

namespace engine {

int Texture::nativeWidth() const {
    // Rounds because points come from dividing by the scale: 100 pixels at scale 1.5 are 66.67
    // points, and the product may land just under 100.
    return static_cast<int>(std::lround(regionWidth() * scale()));
}
int Texture::nativeHeight() const {
    return static_cast<int>(std::lround(regionHeight() * scale()));
}
float Texture::scale() const {
    // A region has no scale of its own; it shares that of the root's pixels.
    return root()->textureScale();
}

std::shared_ptr<ConcreteTexture> Texture::fromSurface(SDL_Surface* surface, const TextureOptions& options) {
    if (!surface) throw std::invalid_argument("Texture::fromSurface: null surface");
    // The conversion makes a new surface, so the caller keeps ownership of its own.
    SurfacePtr copy(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!copy) throw std::runtime_error(std::string("Texture::fromSurface: ") + SDL_GetError());
    return std::make_shared<ConcreteTexture>(std::move(copy), options);
}

std::shared_ptr<ConcreteTexture> Texture::fromPixels(const std::uint8_t* rgba, int width, int height,
                                                     const TextureOptions& options) {
    if (!rgba || width <= 0 || height <= 0) throw std::invalid_argument("Texture::fromPixels: empty image");
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) throw std::runtime_error(std::string("Texture::fromPixels: ") + SDL_GetError());
    // Copied row by row because the surface's pitch may be larger than width * 4, while the source
    // is tightly packed.
    for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                    rgba + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    }
    return std::make_shared<ConcreteTexture>(std::move(s), options);
}

std::shared_ptr<ConcreteTexture> Texture::fromFile(const std::string& path, const TextureOptions& options) {
    // The surface is passed on as loaded, without the RGBA32 conversion that fromSurface does.
    SurfacePtr s(IMG_Load(path.c_str()));
    if (!s) throw std::runtime_error("Cannot read image " + path + ": " + IMG_GetError());
    return std::make_shared<ConcreteTexture>(std::move(s), options);
}

std::shared_ptr<ConcreteTexture> Texture::fromColor(float width, float height, std::uint32_t color,
                                                    float alpha, const TextureOptions& options) {
    // A scale of zero or less counts as 1 when sizing the surface.
    float scale = options.scale > 0 ? options.scale : 1.0f;
    // Rounds up and keeps at least one pixel: 10.5 points at scale 0.5 are 5.25 pixels, so 6.
    int w = std::max(1, static_cast<int>(std::ceil(width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(height * scale)));
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) throw std::runtime_error(std::string("Texture::fromColor: ") + SDL_GetError());
    Uint8 a = static_cast<Uint8>(std::clamp(alpha, 0.0f, 1.0f) * 255 + 0.5f);
    SDL_FillRect(s.get(), nullptr,
                 SDL_MapRGBA(s->format, (color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff, a));
    return std::make_shared<ConcreteTexture>(std::move(s), options);
}

}  // namespace engine
