/*
 * Builds particle systems from an emitter description and a particle picture, both entries of a
 * data set. create decodes the picture first, then parses the description with the resulting
 * texture. Each step has its own fallback, so a bad picture still leaves a working emitter and a
 * bad description still gives callers a system.
 */
#include "app/display/ParticlesAssets.h"

#include "app/embedded/EmbeddedData.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/particles/ParticleSystem.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

namespace app {

namespace {

std::shared_ptr<engine::Texture> decodePicture(const EmbeddedData& data, const std::string& name) {
    std::shared_ptr<engine::Texture> texture;
    auto bytes = data.bytes(name);
    SDL_RWops* rw = bytes.empty() ? nullptr : SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands `rw` over to SDL_image, which closes it even when decoding fails. The stream
    // reads straight from `bytes`, so that must stay in scope until here.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    SDL_Surface* rgba = surface ? SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (rgba) {
        texture = engine::Texture::fromSurface(rgba, engine::TextureOptions{});
        SDL_FreeSurface(rgba);
    } else {
        engine::Log::warning("The particle picture " + name + " cannot be decoded; its particles are blank");
        // Alpha 0 makes this 8 by 8 square invisible, while the system still gets a real texture.
        texture = engine::Texture::fromColor(8, 8, 0xFFFFFF, 0.0f);
    }
    return texture;
}

}  // namespace

std::shared_ptr<engine::ParticleSystem> ParticlesAssets::create(const EmbeddedData& data, const std::string& config,
                                                                const std::string& particle) {
    auto texture = decodePicture(data, particle);
    try {
        return engine::ParticleSystem::fromXml(data.text(config), config, texture);
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("The particle design cannot be read: ") + e.what());
        engine::ParticleConfig none;
        // With room for 0 particles nothing is emitted, yet the result is not null and can be
        // added to the clock and disposed as usual.
        none.maxParticles = 0;
        none.duration = 0;
        return std::make_shared<engine::ParticleSystem>(none, texture);
    }
}

std::shared_ptr<engine::ParticleSystem> ParticlesAssets::createStar() {
    return create(EmbeddedData::builtIn(), StarConfig, StarParticle);
}

std::shared_ptr<engine::ParticleSystem> ParticlesAssets::createRain() {
    return create(EmbeddedData::builtIn(), RainConfig, RainParticle);
}

}  // namespace app
