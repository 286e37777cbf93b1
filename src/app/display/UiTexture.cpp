#include "app/display/UiTexture.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <set>

namespace app {

std::shared_ptr<engine::Texture> uiTexture(const std::string& name) {
    const auto& assets = GameContext::assets();
    if (assets)
        if (auto texture = assets->getTexture(name)) return texture;
    // Said once per name and store (a new run has a new store).
    static std::weak_ptr<IGameAssets> warnedFor;
    static std::set<std::string> warned;
    // The weak pointer does not keep an old store alive. Once that store is gone it locks to null,
    // which differs from a live store, so the names are forgotten and can be warned about again.
    if (warnedFor.lock() != assets) {
        warned.clear();
        warnedFor = assets;
    }
    if (warned.insert(name).second)
        engine::Log::warning("Texture \"" + name + "\" is not loaded: drawn as an empty picture");
    return engine::Texture::fromColor(1, 1, 0x000000, 0);
}

}  // namespace app
