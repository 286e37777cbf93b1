/*
 * Keeps the posed quads of an armature and turns them into bounds and draw calls. setQuads
 * replaces the list that getBounds and render both read, so the pose set last is the one measured
 * and drawn. Corners go to the batch in local units; only getBounds applies a matrix to them.
 */
#include "engine/skeleton/ArmatureDisplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Redraw.h"
#include "engine/display/RenderSupport.h"
#include "engine/render/Texture.h"

namespace engine {

void ArmatureDisplay::setQuads(std::vector<SlotQuad> quads) {
    const auto same = [](const SlotQuad& a, const SlotQuad& b) {
        return a.texture == b.texture && a.alpha == b.alpha &&
               std::equal(a.corners, a.corners + 4, b.corners);
    };
    // The comparison must come before the move, which hands the argument's contents away.
    if (!std::equal(quads.begin(), quads.end(), _quads.begin(), _quads.end(), same)) Redraw::request();
    _quads = std::move(quads);
}

Rectangle ArmatureDisplay::getBounds(const DisplayObject* targetSpace) const {
    const Matrix m = targetSpace == this ? Matrix{} : getTransformationMatrix(targetSpace);
    bool any = false;
    float l = 0, t = 0, r = 0, b = 0;
    // Quads that render skips, such as those with zero alpha, still count here.
    for (const auto& q : _quads) {
        for (const auto& c : q.corners) {
            Point p = m.transformPoint(c);
            if (!any) {
                l = r = p.x;
                t = b = p.y;
                any = true;
            } else {
                l = std::min(l, p.x);
                r = std::max(r, p.x);
                t = std::min(t, p.y);
                b = std::max(b, p.y);
            }
        }
    }
    if (!any) {
        // With no quads the result is an empty rectangle at the display's own origin, seen in the
        // target space.
        Point p = m.transformPoint(0, 0);
        return {p.x, p.y, 0, 0};
    }
    return {l, t, r - l, b - t};
}

void ArmatureDisplay::render(RenderSupport& support) {
    static const float US[4] = {0, 1, 0, 1};
    static const float VS[4] = {0, 0, 1, 1};
    for (const auto& q : _quads) {
        if (!q.texture || q.alpha <= 0) continue;
        Vertex quad[4];
        // Clamping keeps an alpha above 1 from wrapping in the byte; 0.5 gives 127.5, which rounds
        // to 128.
        const auto a = static_cast<std::uint8_t>(std::lround(std::clamp(q.alpha, 0.0f, 1.0f) * 255));
        for (int i = 0; i < 4; ++i) {
            quad[i].x = q.corners[i].x;
            quad[i].y = q.corners[i].y;
            quad[i].a = a;
            quad[i].u = US[i];
            quad[i].v = VS[i];
        }
        support.batchQuad(quad, q.texture.get());
    }
}

void ArmatureDisplay::dispose() {
    _quads.clear();
    DisplayObject::dispose();
}

}  // namespace engine
