#pragma once

#include <array>
#include <cstdint>

#include "engine/display/DisplayObject.h"
#include "engine/render/Vertex.h"

namespace engine {

/// A solid rectangle from (0, 0) to (width, height) in local units, with one colour or one per corner
/// (vertex 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
class Quad : public DisplayObject {
public:
    Quad(float width, float height, std::uint32_t color = 0xffffff);

    std::uint32_t color() const { return _colors[0]; }
    /// Sets every corner's colour (0xRRGGBB).
    void setColor(std::uint32_t color) {
        for (auto& c : _colors) change(c, color);
    }
    std::uint32_t vertexColor(int vertex) const { return _colors.at(vertex); }
    void setVertexColor(int vertex, std::uint32_t color) { change(_colors.at(vertex), color); }
    float vertexAlpha(int vertex) const { return _alphas.at(vertex); }
    void setVertexAlpha(int vertex, float alpha) { change(_alphas.at(vertex), alpha); }

    /// Local size (independent of scale).
    float quadWidth() const { return _width; }
    float quadHeight() const { return _height; }
    void setQuadSize(float w, float h) {
        change(_width, w);
        change(_height, h);
    }

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(Point localPoint) override;
    void render(RenderSupport& support) override;

protected:
    /// Fills the four vertices (positions, colours and alpha; uv left 0..1 over the quad).
    void fillVertices(Vertex (&quad)[4]) const;
    /// Local rectangle drawn (Image offsets it by the texture's trim frame).
    virtual Rectangle vertexRect() const { return {0, 0, _width, _height}; }

private:
    float _width, _height;
    std::array<std::uint32_t, 4> _colors;
    std::array<float, 4> _alphas{1, 1, 1, 1};
};

}  // namespace engine
