#include "engine/render/Renderer.h"

#include <SDL.h>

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

void Renderer::releaseAllTextures() {
    for (ConcreteTexture* t : liveTextures()) {
        if (t->nativeOwner() == this) {
            release(*t);
            t->setNative(nullptr, nullptr);
        }
    }
}

}  // namespace engine
