/*
 * Draws a texture on a quad. Quad supplies positions and colours through fillVertices(), which
 * calls back into vertexRect() here so that a trimmed texture lands in the right place; render()
 * then replaces the default texture coordinates with the adjustable ones. The texture is never
 * null once construction succeeds.
 */
#include "engine/display/Image.h"

#include <stdexcept>

#include "engine/core/Redraw.h"
#include "engine/display/RenderSupport.h"
#include "engine/render/Texture.h"

namespace engine {

// Quad is built before the body runs, so a null texture gets size 0 by 0 first and is then
// rejected.
Image::Image(std::shared_ptr<Texture> texture)
    : Quad(texture ? texture->width() : 0, texture ? texture->height() : 0), _texture(std::move(texture)) {
    if (!_texture) throw std::invalid_argument("Image: null texture");
    resetTexCoords();
}

void Image::setTexture(std::shared_ptr<Texture> texture) {
    if (!texture) throw std::invalid_argument("Image::setTexture: null texture");
    if (texture == _texture) return;
    _texture = std::move(texture);
    Redraw::request();
}

void Image::readjustSize() {
    setQuadSize(_texture->width(), _texture->height());
}

void Image::resetTexCoords() {
    _texCoords = {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}};
    Redraw::request();
}

Rectangle Image::vertexRect() const {
    const auto& frame = _texture->frame();
    if (!frame || frame->width <= 0 || frame->height <= 0) return {0, 0, quadWidth(), quadHeight()};
    // A trimmed texture: draw its region where it sits in the untrimmed frame.
    float sx = quadWidth() / frame->width, sy = quadHeight() / frame->height;
    // With a quad 100 wide, a frame 50 wide at x = -5 and a region 40 wide, sx is 2, so the region
    // is drawn from x = 10 and is 80 wide.
    return {-frame->x * sx, -frame->y * sy, _texture->regionWidth() * sx, _texture->regionHeight() * sy};
}

void Image::render(RenderSupport& support) {
    Vertex q[4];
    fillVertices(q);
    for (int i = 0; i < 4; ++i) {
        q[i].u = _texCoords[i].x;
        q[i].v = _texCoords[i].y;
    }
    support.batchQuad(q, _texture.get());
}

}  // namespace engine
