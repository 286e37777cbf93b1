#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class Texture;
}

namespace framework {

/// Copies of a tile side by side across the stage, each scaled to the stage
/// height and overlapping its neighbour by one unit so no seam shows; drawn as
/// one flattened batch and disposed when it leaves the stage.
class RepeatBackground : public engine::Sprite {
public:
    /// How many tiles of `scaledTileWidth` a row needs to cover `stageWidth`: the
    /// whole part of the division, one more for a remainder, and one more again
    /// when the one-unit overlaps would leave the row short of the right edge.
    static int tileCount(double stageWidth, double scaledTileWidth);

    RepeatBackground(std::shared_ptr<engine::Texture> trunkTexture, double stageWidth, double stageHeight,
                     bool opaque = true);
    ~RepeatBackground() override;

    /// Width of one tile on the stage.
    float scaledTileWidth() const { return _tileWidth; }
    /// Right edge of the row (the last tile's).
    float rowWidth() const { return _rowWidth; }
    int numTiles() const { return numChildren(); }

protected:
    /// Adds one tile at x and returns it.
    void addTile(float x);

private:
    std::shared_ptr<engine::Texture> _texture;
    float _scale = 1;
    float _tileWidth = 0;
    float _rowWidth = 0;
    bool _opaque;
};

}  // namespace framework
