#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

struct SDL_Surface;

namespace engine {

struct TextureAtlasData;

/// A page texture cut into named sub-textures by its descriptor.
class TextureAtlas {
public:
    /// Uploads the page (RGBA32 pixels of the whole page) and makes its regions. A region stored
    /// rotated gets a texture of its own, turned upright, so it draws like any other.
    static std::shared_ptr<TextureAtlas> create(SurfacePtr page, const TextureAtlasData& data,
                                                const TextureOptions& options);
    /// Regions of an existing page texture (rotated regions are skipped: they need the pixels).
    TextureAtlas(std::shared_ptr<Texture> page, const TextureAtlasData& data);

    /// The named region, or nullptr.
    std::shared_ptr<Texture> getTexture(const std::string& name) const;
    /// Regions whose name starts with `prefix`, sorted by name (movie clip frames).
    std::vector<std::shared_ptr<Texture>> getTextures(const std::string& prefix = "") const;
    std::vector<std::string> getNames(const std::string& prefix = "") const;
    const std::shared_ptr<Texture>& texture() const { return _page; }
    /// Pixel memory of the page and of the upright copies, in bytes.
    std::size_t bytes() const { return _bytes; }

private:
    TextureAtlas() = default;
    void addRegions(const TextureAtlasData& data, SDL_Surface* page, const TextureOptions& options, int pageW,
                    int pageH);

    std::shared_ptr<Texture> _page;
    std::map<std::string, std::shared_ptr<Texture>> _regions;
    std::size_t _bytes = 0;
};

}  // namespace engine
