#pragma once

#include <memory>

#include "engine/render/Texture.h"

namespace engine {

/// A region of a parent texture (an atlas entry). The region is in the parent's points.
class SubTexture : public Texture {
public:
    SubTexture(std::shared_ptr<Texture> parent, const Rectangle& region,
               std::optional<Rectangle> frame = std::nullopt);

    float regionWidth() const override { return _region.width; }
    float regionHeight() const override { return _region.height; }
    ConcreteTexture* root() override { return _parent->root(); }
    const ConcreteTexture* root() const override { return _parent->root(); }

    const std::shared_ptr<Texture>& parent() const { return _parent; }
    const Rectangle& region() const { return _region; }

private:
    std::shared_ptr<Texture> _parent;
    Rectangle _region;
};

}  // namespace engine
