#pragma once

#include <memory>

#include "engine/display/DisplayObjectContainer.h"

namespace engine {

class ConcreteTexture;

/// The usual container. flatten() caches the subtree as one texture drawn in one call until
/// unflatten() or the next flatten(); changes to the children do not show while flattened.
class Sprite : public DisplayObjectContainer {
public:
    Sprite() = default;
    ~Sprite() override;

    /// Caches the current look of the subtree (drawn at the next render, at the stage's device scale).
    void flatten();
    void unflatten();
    bool isFlattened() const { return _flattenRequested; }

    void render(RenderSupport& support) override;
    void dispose() override;

private:
    bool _flattenRequested = false;
    bool _flattenDirty = false;
    std::shared_ptr<ConcreteTexture> _cache;
    Rectangle _cacheBounds;
};

}  // namespace engine
