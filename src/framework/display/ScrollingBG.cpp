/*
 * Adds a spare tile to the finished row, then shifts the whole sprite by one unit on each frame
 * event, going back to 0 after one tile width.
 */
#include "framework/display/ScrollingBG.h"

#include "engine/core/Event.h"

namespace framework {

ScrollingBG::ScrollingBG(std::shared_ptr<engine::Texture> trunkTexture, double stageWidth, double stageHeight,
                         bool positiveScroll)
    : RepeatBackground(std::move(trunkTexture), stageWidth, stageHeight), _positiveScroll(positiveScroll) {
    if (numTiles() > 0) {
        // The spare copy waits on the side the row moves away from.
        addTile(_positiveScroll ? -scaledTileWidth() + 1 : rowWidth() - 1);
        // The base constructor flattened the row before the spare existed, so the batch is built
        // again.
        flatten();
    }
    addEventListener(
        engine::Event::ENTER_FRAME, [this](engine::Event&) { step(); }, lifetime());
}

ScrollingBG::~ScrollingBG() = default;

void ScrollingBG::step() {
    const float w = scaledTileWidth();
    if (_positiveScroll) {
        setX(x() + 1);
        // With tiles 100 wide, x runs from 0 to 99, and the hundredth step returns it to 0.
        if (x() >= w) setX(0);
    } else {
        setX(x() - 1);
        if (x() <= -w) setX(0);
    }
}

}  // namespace framework
