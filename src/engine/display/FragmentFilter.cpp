/*
 * Runs a display object through a pixel filter: the object is drawn into an offscreen bitmap,
 * process() changes that bitmap in place, and the result is drawn as a textured quad in the
 * object's own space. The picture is kept with its rectangle and scale, so in cached mode later
 * frames go straight to drawOutput() until invalidate() or a scale change.
 */
#include "engine/display/FragmentFilter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/display/DisplayObject.h"
#include "engine/display/RenderSupport.h"
#include "engine/render/ConcreteTexture.h"

namespace engine {

namespace {
constexpr int MAX_FILTER_PIXELS = 4096;
}

FragmentFilter::~FragmentFilter() = default;

void FragmentFilter::render(DisplayObject& object, RenderSupport& support) {
    const float scale = std::max(0.01f, support.pixelScale());
    if (_cached && !_dirty && _output && std::abs(scale - _outputScale) < 1e-4f) {
        drawOutput(support);
        return;
    }
    Rectangle b = object.getBounds(&object);
    float m = margin();
    b = {b.x - m, b.y - m, b.width + 2 * m, b.height + 2 * m};
    int pw = std::min(MAX_FILTER_PIXELS, static_cast<int>(std::ceil(b.width * scale)));
    int ph = std::min(MAX_FILTER_PIXELS, static_cast<int>(std::ceil(b.height * scale)));
    if (pw <= 0 || ph <= 0) return;
    // Shapes still waiting in the batch must be sent before drawOffscreen switches the render
    // target.
    support.finishBatch();
    Matrix projection = Matrix::translation(-b.x, -b.y).then(Matrix::scaling(scale, scale));
    // Calls object.render() rather than renderChild(), which would apply the object's transform
    // again and re-enter this filter.
    SurfacePtr pixels = RenderSupport::drawOffscreen(support.renderer(), pw, ph, projection,
                                                     [&object](RenderSupport& s) { object.render(s); });
    if (!pixels) {
        object.render(support);
        return;
    }
    process(pixels.get(), scale);
    if (_output && _output->pixelWidth() == pw && _output->pixelHeight() == ph) {
        _output->setPixels(std::move(pixels));
    } else {
        _output = std::make_shared<ConcreteTexture>(std::move(pixels), TextureOptions{.scale = scale});
    }
    // Uses the rounded-up pixel size so texels keep their scale: 10.2 units at scale 1.5 become 16
    // pixels, drawn about 10.67 units wide.
    _outputRect = {b.x, b.y, pw / scale, ph / scale};
    _outputScale = scale;
    _dirty = false;
    drawOutput(support);
}

void FragmentFilter::drawOutput(RenderSupport& support) {
    const Rectangle& r = _outputRect;
    Vertex q[4];
    q[0].x = r.x, q[0].y = r.y, q[0].u = 0, q[0].v = 0;
    q[1].x = r.right(), q[1].y = r.y, q[1].u = 1, q[1].v = 0;
    q[2].x = r.x, q[2].y = r.bottom(), q[2].u = 0, q[2].v = 1;
    q[3].x = r.right(), q[3].y = r.bottom(), q[3].u = 1, q[3].v = 1;
    support.batchQuad(q, _output.get());
    // The output texture may be rewritten next frame: draw now so the batch never outlives its pixels.
    support.finishBatch();
}

}  // namespace engine
