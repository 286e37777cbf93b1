#pragma once

#include "engine/display/DisplayObject.h"

#include <array>
#include <cstdint>
#include <memory>

namespace engine {
class Texture;
}

namespace app {

/// The world picture: four tiles laid two by two (0 top-left, 1 top-right, 2 bottom-left, 3
/// bottom-right), each after the first overlapping its left or upper neighbour by TILE_OVERLAP so that
/// no seam shows. One display object draws all four in one render call; tiles outside the output are
/// skipped. Its bounds are the picture's whole square (two tiles by two).
class EarthMap : public engine::DisplayObject {
public:
    static constexpr float TILE_OVERLAP = 0.18f;
    /// The asset names of the tiles.
    static constexpr const char* TILE_NAMES[4] = {"mappemonde_0", "mappemonde_1", "mappemonde_2",
                                                  "mappemonde_3"};
    /// The open sea of the picture (its colour far from every coast, 0xRRGGBB), drawn wherever the
    /// picture leaves the output uncovered: the sides of a wide stage are sea, not black.
    static constexpr std::uint32_t SEA_COLOUR = 0x3792C9;

    using Tiles = std::array<std::shared_ptr<engine::Texture>, 4>;

    /// A missing tile leaves its place empty (its neighbours keep their places from the tile size
    /// `fallbackTileSize`).
    explicit EarthMap(Tiles tiles, float fallbackTileSize = 2048);
    /// The tiles from the game's asset store.
    static Tiles tilesFromAssets();

    const Tiles& tiles() const { return _tiles; }
    /// Where tile i lies in local units.
    engine::Rectangle tileRect(int i) const;
    /// Tiles drawn by the last render (for checks of the culling).
    int lastDrawnTiles() const { return _lastDrawn; }

    engine::Rectangle getBounds(const engine::DisplayObject* targetSpace) const override;
    engine::DisplayObject* hitTest(engine::Point localPoint) override;
    void render(engine::RenderSupport& support) override;
    void dispose() override;

private:
    /// Sea over the part of `view` (local units) the picture leaves uncovered; `pixel`: an output
    /// pixel in local units.
    void drawSea(engine::RenderSupport& support, const engine::Rectangle& view, float pixel) const;

    Tiles _tiles;
    std::array<engine::Rectangle, 4> _rects;
    int _lastDrawn = 0;
};

}  // namespace app
