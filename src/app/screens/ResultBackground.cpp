/*
 * Builds a scrolling background of the stage's size from a named texture, or from a plain tile of
 * the given colour when that texture can't be had.
 */
#include "app/screens/ResultBackground.h"

#include "app/game/GameFlow.h"
#include "app/game/GlobalContent.h"
#include "app/game/IGameAssets.h"

#include "framework/display/ScrollingBG.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "framework/utils/StageDescription.h"
#include "app/game/GameContext.h"

namespace app {

namespace {
// The size of the plain tile that stands in for a missing one.
constexpr int FALLBACK_TILE = 64;
}  // namespace

std::shared_ptr<framework::ScrollingBG> makeResultBackground(const std::string& texture,
                                                             std::uint32_t fallbackColor) {
    std::shared_ptr<engine::Texture> tile;
    // No assets at all and an unknown name both leave the tile null and lead to the same fallback.
    if (const auto& assets = GameContext::assets()) tile = assets->getTexture(texture);
    if (!tile) {
        engine::Log::warning("Texture \"" + texture + "\" is not loaded; a plain background stands in");
        tile = engine::Texture::fromColor(FALLBACK_TILE, FALLBACK_TILE, fallbackColor);
    }
    auto background = std::make_shared<framework::ScrollingBG>(tile, ::framework::StageDescription::current().width,
                                                               ::framework::StageDescription::current().height);
    // The name is that of the requested texture even when the plain tile is shown.
    background->setName(texture);
    return background;
}

}  // namespace app
