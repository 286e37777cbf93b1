#pragma once

#include <memory>
#include <vector>

#include "engine/core/Point.h"
#include "engine/display/DisplayObject.h"

namespace engine {

class Texture;

/// Draws an armature's slots: one textured quad per visible slot, already posed by the Armature
/// (corners in the display's local units, which are pixels of the packed pictures).
class ArmatureDisplay : public DisplayObject {
public:
    struct SlotQuad {
        std::shared_ptr<Texture> texture;
        Point corners[4];  ///< top-left, top-right, bottom-left, bottom-right
        float alpha = 1;
    };

    /// The posed slots; a pose that differs from the one shown asks for a redraw.
    void setQuads(std::vector<SlotQuad> quads);
    const std::vector<SlotQuad>& quads() const { return _quads; }

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    void render(RenderSupport& support) override;
    void dispose() override;

private:
    std::vector<SlotQuad> _quads;
};

}  // namespace engine
