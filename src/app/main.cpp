// Temporary entry: a blank stage through the engine host, so scripts run before the game exists.
#include <memory>

#include "engine/display/Sprite.h"
#include "engine/host/Host.h"
#include "engine/render/Renderer.h"

namespace {
// The game's stage is 768 units high; its width follows the screen's ratio.
constexpr float STAGE_HEIGHT = 768;
}  // namespace

int main(int argc, char** argv) {
    engine::Host host(argc, argv);
    if (host.ok()) {
        const auto& r = host.renderer();
        float ratio =
            r.outputHeight() > 0 ? static_cast<float>(r.outputWidth()) / r.outputHeight() : 4.0f / 3.0f;
        host.setStageSize(STAGE_HEIGHT * ratio, STAGE_HEIGHT);
    }
    return host.run([](engine::Host&) { return std::make_shared<engine::Sprite>(); });
}
