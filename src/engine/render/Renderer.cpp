#include "engine/render/Renderer.h"

#include <SDL.h>

#include <array>
#include <unordered_set>

#include "engine/render/ConcreteTexture.h"

namespace engine {

namespace {
Renderer* g_current = nullptr;
}

// Live textures, so a renderer going away can forget their native handles (declared in ConcreteTexture.cpp).
std::unordered_set<ConcreteTexture*>& liveTextures();

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    if (s) SDL_FreeSurface(s);
}

Renderer::~Renderer() {
    if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::current() {
    return g_current;
}

void Renderer::setCurrent(Renderer* renderer) {
    g_current = renderer;
}

namespace {
// The order warm-ups replay blend modes in: the common one first.
constexpr std::array<BlendMode, 4> WARM_UP_MODES{BlendMode::Normal, BlendMode::None, BlendMode::Add,
                                                 BlendMode::Multiply};

unsigned bitOf(BlendMode mode) {
    // A mode left to the parent draws as Normal.
    return 1u << static_cast<unsigned>(mode == BlendMode::Auto ? BlendMode::Normal : mode);
}
}  // namespace

void Renderer::noteTexturedDraw(BlendMode mode) {
    _drawnBlendModes |= bitOf(mode);
}

int Renderer::warmUpDraws() const {
    if (!_warmUp) return 0;
    int n = 0;
    for (BlendMode m : WARM_UP_MODES)
        if (m == BlendMode::Normal || (_drawnBlendModes & bitOf(m))) ++n;
    return n;
}

void Renderer::warmUp(ConcreteTexture& texture, int index) {
    if (!_warmUp || renderTarget() || index < 0) return;
    if (texture.isRenderTarget() || !texture.nativeHandle() || texture.nativeOwner() != this) return;
    std::optional<BlendMode> mode;
    for (BlendMode m : WARM_UP_MODES) {
        if (m != BlendMode::Normal && !(_drawnBlendModes & bitOf(m))) continue;
        if (index-- == 0) {
            mode = m;
            break;
        }
    }
    if (!mode) return;
    // One pixel's quad of the whole texture, clipped away entirely.
    Vertex quad[4];
    const float xs[4] = {0, 1, 0, 1}, ys[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].u = xs[i];
        quad[i].v = ys[i];
    }
    static constexpr int INDICES[6] = {0, 1, 2, 1, 3, 2};
    const std::optional<Rectangle> clip = _clip;
    const RenderStats stats = _stats;
    setClipRect(Rectangle{0, 0, 0, 0});
    drawTriangles(&texture, quad, 4, INDICES, 6, *mode);
    setClipRect(clip);
    flush();
    _stats = stats;
}

void Renderer::releaseAllTextures() {
    for (ConcreteTexture* t : liveTextures()) {
        if (t->nativeOwner() == this) {
            release(*t);
            t->setNative(nullptr, nullptr);
        }
    }
}

}  // namespace engine
