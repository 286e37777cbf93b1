/*
 * Provides the geometry of a coloured rectangle: bounds, hit test and the four vertices handed to
 * the batch. Subclasses change the drawn area through vertexRect(), while bounds and hits keep
 * using the full size.
 */
#include "engine/display/Quad.h"

#include "engine/display/RenderSupport.h"

namespace engine {

Quad::Quad(float width, float height, std::uint32_t color) : _width(width), _height(height) {
    _colors.fill(color);
}

Rectangle Quad::getBounds(const DisplayObject* targetSpace) const {
    Rectangle local{0, 0, _width, _height};
    if (targetSpace == this) return local;
    return getTransformationMatrix(targetSpace).transformRect(local);
}

DisplayObject* Quad::hitTest(Point localPoint) {
    if (!hitTestable()) return nullptr;
    return Rectangle{0, 0, _width, _height}.contains(localPoint) ? this : nullptr;
}

// In the index, bit 0 selects the right side and bit 1 the bottom, so vertex 2 is bottom-left with
// uv (0, 1).
void Quad::fillVertices(Vertex (&quad)[4]) const {
    Rectangle r = vertexRect();
    const float xs[4] = {r.x, r.right(), r.x, r.right()};
    const float ys[4] = {r.y, r.y, r.bottom(), r.bottom()};
    for (int i = 0; i < 4; ++i) {
        Vertex& v = quad[i];
        v.x = xs[i];
        v.y = ys[i];
        v.r = (_colors[i] >> 16) & 0xff;
        v.g = (_colors[i] >> 8) & 0xff;
        v.b = _colors[i] & 0xff;
        // Adding 0.5 rounds to nearest: alpha 0.5 gives 128.
        v.a = static_cast<std::uint8_t>(_alphas[i] * 255 + 0.5f);
        v.u = (i & 1) ? 1.0f : 0.0f;
        v.v = (i & 2) ? 1.0f : 0.0f;
    }
}

void Quad::render(RenderSupport& support) {
    Vertex q[4];
    fillVertices(q);
    support.batchQuad(q, nullptr);
}

}  // namespace engine
