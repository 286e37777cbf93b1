#include "app/display/UiTexture.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"

#include "engine/render/Texture.h"

#include <stdexcept>

namespace app {

std::shared_ptr<engine::Texture> uiTexture(const std::string& name) {
    std::shared_ptr<engine::Texture> texture;
    if (const auto& assets = GameContext::assets()) texture = assets->getTexture(name);
    if (!texture) throw std::runtime_error("Texture \"" + name + "\" is not loaded");
    return texture;
}

}  // namespace app
