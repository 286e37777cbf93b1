// The map view's hot paths: a country tap through the map art at the base view and at the largest zoom,
// one frame of the zoom animation, and one frame of the world picture (four 2048 x 2048 tiles) drawn by
// the map against the same four textures drawn with plain SDL calls, with their ratio.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/embedded/EmbeddedData.h"
#include "app/game/display/EarthMap.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"
#include "app/game/geography/Geography.h"

#include "framework/utils/StageDescription.h"

#include "engine/display/Quad.h"
#include "engine/display/RenderSupport.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;

namespace {

struct Place {
    double longitude, latitude;
};
// Capitals and small states over the whole world: land, coasts and touch areas.
const Place PLACES[] = {{2.35, 48.86},  {-58.45, -34.61}, {36.82, -1.29}, {139.7, 35.69}, {149.13, -35.28},
                        {-75.7, 45.42}, {-47.88, -15.79}, {31.24, 30.04}, {116.4, 39.9},  {77.21, 28.61},
                        {37.62, 55.76}, {-99.13, 19.43},  {6.13, 49.71},  {103.82, 1.35}, {14.45, 35.89},
                        {1.52, 42.51},  {51.35, 25.25},   {30.06, -1.94}, {-35, 20},      {-140, 0}};

void prepareGame() {
    framework::StageDescription::install({.width = 1024, .height = 768});
    if (!app::Geography::instance().initialized())
        app::Geography::instance().init(app::EmbeddedData::builtIn());
    app::MapCountries::instance().ensureLoaded();
}

// A tap is a device press and a release on the map art: two look-ups and the pairing.
void tapsAt(benchmark::State& state, bool largestZoom) {
    prepareGame();
    engine::Host host(engine::HostOptions{
        .screenWidth = 1024, .screenHeight = 768, .headless = true, .nullRenderer = true});
    host.setStageSize(1024, 768);
    auto root = std::make_shared<engine::Sprite>();
    host.setRoot(root);
    auto map = std::make_shared<app::Map>(app::EarthMap::Tiles{});
    root->addChild(map);
    auto& art = app::MapCountries::instance();
    int touches = 0;
    art.addEventListener(
        app::MapCountries::TOUCH, [&touches](engine::Event&) { ++touches; }, art.lifetime());
    std::vector<engine::Point> points;
    for (const Place& p : PLACES) {
        const engine::Point local = app::Map::projectLocal(p.longitude, p.latitude);
        if (largestZoom) {
            // The art placed as at the largest zoom with the place at the stage centre.
            const float s = map->zoomer()->maxScale();
            art.setPlacement(512 - local.x * s, 384 - local.y * s, s);
        }
        points.push_back(art.localToDevice(local));
    }
    const float base[3] = {art.originalX, art.originalY, art.originalScale};
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % points.size();
        if (largestZoom) {
            const engine::Point local = app::Map::projectLocal(PLACES[k].longitude, PLACES[k].latitude);
            const float s = map->zoomer()->maxScale();
            art.setPlacement(512 - local.x * s, 384 - local.y * s, s);
            points[k] = art.localToDevice(local);
        } else {
            art.setPlacement(base[0], base[1], base[2]);
        }
        art.onDevicePointerDown(0, points[k].x, points[k].y);
        art.onDevicePointerUp(0, points[k].x, points[k].y);
    }
    benchmark::DoNotOptimize(touches);
    state.counters["taps_on_countries"] =
        static_cast<double>(touches) / static_cast<double>(state.iterations());
    art.removeEventListeners(app::MapCountries::TOUCH);
    root->removeChildren(true);
    art.detach();
}

void BM_CountryTapAtBaseView(benchmark::State& state) {
    tapsAt(state, false);
}
void BM_CountryTapAtLargestZoom(benchmark::State& state) {
    tapsAt(state, true);
}

// One frame of the animated zoom, on the map-sized target; a finished zoom starts again.
void BM_ZoomStep(benchmark::State& state) {
    framework::StageDescription::install({.width = 1024, .height = 768});
    auto target = std::make_shared<engine::Quad>(4096, 4096);
    target->setScale(0.2458f);
    app::Zoom zoom(target, false);
    zoom.setMaxScale(2);
    int completed = 0;
    zoom.addEventListener(
        app::Zoom::ZOOM_COMPLETE, [&completed](engine::Event&) { ++completed; }, zoom.lifetime());
    bool in = true;
    for (auto _ : state) {
        if (zoom.zooming() == 0) {
            state.PauseTiming();
            if (in)
                zoom.zoomTo(engine::Point{300, 300});
            else
                zoom.zoomOut(engine::Point{512, 384});
            in = !in;
            state.ResumeTiming();
        }
        zoom.step();
    }
    state.counters["zooms"] = completed;
}

// The same four pictures as the map's textures and as plain SDL textures.
struct Tiles {
    app::EarthMap::Tiles textures;
    std::vector<SDL_Texture*> raw;
    ~Tiles() {
        for (SDL_Texture* t : raw) SDL_DestroyTexture(t);
    }
};

void BM_WorldPictureFrame_MapVsRawSdl(benchmark::State& state) {
    engine::Host host(engine::HostOptions{.screenWidth = 1024, .screenHeight = 768, .headless = true});
    host.setStageSize(1024, 768);
    auto* sdl = dynamic_cast<engine::SdlRenderer*>(&host.renderer());
    if (!sdl || !sdl->sdlRenderer()) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    SDL_Renderer* r = sdl->sdlRenderer();
    // The tiles of this build, or of another build's application directory.
    const char* other = std::getenv("MUNDORA_APP_DIR");
    const fs::path dir = fs::path(other ? other : MUNDORA_BUILD_DIR) / "textures" / "1x" / "game";
    Tiles tiles;
    for (int i = 0; i < 4; ++i) {
        const fs::path file = dir / (std::string(app::EarthMap::TILE_NAMES[i]) + ".jpg");
        tiles.textures[i] = engine::Texture::fromFile(file.string());
        SDL_Surface* s = IMG_Load(file.c_str());
        if (!s) {
            state.SkipWithError(("cannot read " + file.string()).c_str());
            return;
        }
        tiles.raw.push_back(SDL_CreateTextureFromSurface(r, s));
        SDL_FreeSurface(s);
    }
    auto earth = std::make_shared<app::EarthMap>(tiles.textures);
    // The base view of a 1024 x 768 stage: the whole picture, 0.2458 stage units per unit.
    earth->setScale(0.2458f);
    earth->setX(8);
    const float s = 0.2458f;
    using Clock = std::chrono::steady_clock;
    double mapSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            engine::RenderSupport support(host.renderer(), engine::Matrix{});
            support.renderRoot(*earth);
            support.finishBatch();
        }
        SDL_RenderFlush(r);
        const auto t1 = Clock::now();
        for (int i = 0; i < 4; ++i) {
            const engine::Rectangle tr = earth->tileRect(i);
            const SDL_FRect dst{8 + tr.x * s, tr.y * s, tr.width * s, tr.height * s};
            SDL_RenderCopyF(r, tiles.raw[i], nullptr, &dst);
        }
        SDL_RenderFlush(r);
        const auto t2 = Clock::now();
        mapSeconds += std::chrono::duration<double>(t1 - t0).count();
        rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["map_ms"] = mapSeconds / n * 1000;
    state.counters["raw_sdl_ms"] = rawSeconds / n * 1000;
    state.counters["ratio"] = rawSeconds > 0 ? mapSeconds / rawSeconds : 0;
    state.SetLabel(host.renderer().name());
}

}  // namespace

BENCHMARK(BM_CountryTapAtBaseView);
BENCHMARK(BM_CountryTapAtLargestZoom);
BENCHMARK(BM_ZoomStep);
BENCHMARK(BM_WorldPictureFrame_MapVsRawSdl)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
