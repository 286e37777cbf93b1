#pragma once

#include <array>
#include <memory>

#include "engine/core/Point.h"
#include "engine/display/Quad.h"

namespace engine {

class Texture;

/// A textured quad. Its colour tints the texture (white: unchanged). Texture coordinates of each corner
/// can be adjusted (a scrolling band, a partial fill); they are in the texture's own 0..1 space.
class Image : public Quad {
public:
    explicit Image(std::shared_ptr<Texture> texture);

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    /// Changes the texture; keeps the size (call readjustSize() to take the new texture's).
    void setTexture(std::shared_ptr<Texture> texture);
    /// Sets the size to the texture's (frame) size.
    void readjustSize();

    Point texCoords(int vertex) const { return _texCoords.at(vertex); }
    void setTexCoords(int vertex, Point uv) {
        _texCoords.at(vertex) = uv;
        Redraw::request();
    }
    void setTexCoords(int vertex, float u, float v) { setTexCoords(vertex, Point{u, v}); }
    void resetTexCoords();

    void render(RenderSupport& support) override;

protected:
    Rectangle vertexRect() const override;

private:
    std::shared_ptr<Texture> _texture;
    std::array<Point, 4> _texCoords;
};

}  // namespace engine
