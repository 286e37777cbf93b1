#pragma once

#include <memory>

#include "engine/core/Rectangle.h"
#include "engine/core/Redraw.h"

struct SDL_Surface;

namespace engine {

class ConcreteTexture;
class DisplayObject;
class RenderSupport;

/// A filter draws its object into an offscreen bitmap, transforms the pixels and draws the result.
/// The bitmap is at device resolution, so filtered objects look as sharp as unfiltered ones.
class FragmentFilter {
public:
    virtual ~FragmentFilter();

    /// Extra margin (stage units) the filter draws around the object's bounds (e.g. a shadow's blur).
    virtual float margin() const { return 0; }
    /// True when the filter would change nothing: the object is then drawn directly (no offscreen pass).
    virtual bool isIdentity() const { return false; }
    /// Transforms the pixels (RGBA32, straight alpha) in place; `scale` is pixels per stage unit.
    virtual void process(SDL_Surface* pixels, float scale) = 0;

    /// Keeps the filtered picture until invalidate() instead of redrawing it every frame: for content
    /// that rarely changes (a text's shadow). The picture is also redrawn when the drawing scale changes.
    void setCached(bool cached) {
        _cached = cached;
        Redraw::request();
    }
    bool cached() const { return _cached; }
    void invalidate() {
        _dirty = true;
        Redraw::request();
    }

    /// Draws `object` through the filter with the support's current state (called by the tree).
    void render(DisplayObject& object, RenderSupport& support);

private:
    void drawOutput(RenderSupport& support);

    std::shared_ptr<ConcreteTexture> _output;
    Rectangle _outputRect;
    float _outputScale = 0;
    bool _cached = false;
    bool _dirty = true;
};

}  // namespace engine
