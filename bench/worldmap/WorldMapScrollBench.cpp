// Ten seconds of a finger scrolling the campaign map in the real game, under SDL's software renderer:
// strokes across the map with their flings, every frame updated and drawn as an interactive run
// draws it. Prints every frame's time (update + draw) as a summary and reports it as counters.
// Run from a Release build: build-rel/bench/bench_worldmap (MUNDORA_APP_DIR for another build's
// application directory).
#include "app/Game.h"
#include "app/Mundora.h"
#include "app/game/GlobalContent.h"
#include "app/game/LevelManager.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/geography/Geography.h"

#include "framework/display/FX.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/FM.h"
#include "framework/utils/ScreenLoader.h"
#include "framework/utils/T.h"

#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/display/RenderSupport.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScreenNavigator.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>
#include "framework/utils/StageDescription.h"

namespace {

// A new run in the same process starts from fresh services, as a new process would.
void resetServices() {
    // These services are reached through static accessors, so they outlive the host and the entry
    // object of a run and have to be dropped by hand. The benchmark calls this once after its
    // loop, when both are already destroyed; that is enough because each screen size runs a single
    // iteration.
    framework::ScreenLoader::destroyInstance();
    framework::SoundEngine::destroyInstance();
    framework::T::destroyInstance();
    framework::FM::destroyInstance();
    framework::FX::destroyInstance();
    app::Geography::destroyInstance();
    app::LevelManager::destroyInstance();
    app::AchievementsManager::destroyInstance();
    app::GlobalContent::reset();
    app::Game::services() = {};
}

// What Host draws for an interactive frame: the stage into the viewport, then the picture shown.
void drawFrame(engine::Host& host) {
    engine::Renderer& r = host.renderer();
    engine::Stage& stage = host.stage();
    // Zeroing the statistics here makes the draw call count read after the frame belong to that
    // frame alone.
    r.stats() = {};
    r.setRenderTarget(nullptr);
    r.clear(stage.color(), 1);
    const engine::Rectangle& vp = stage.viewport();
    // Stage units become viewport pixels by scaling first and moving second. With a viewport 800
    // wide at x 100 and a stage 400 wide, sx is 2 and stage x 50 lands on pixel 50 * 2 + 100 =
    // 200; the other order would scale the offset too.
    const float sx = vp.width / stage.stageWidth(), sy = vp.height / stage.stageHeight();
    {
        engine::RenderSupport support(
            r, engine::Matrix::scaling(sx, sy).then(engine::Matrix::translation(vp.x, vp.y)));
        stage.render(support);
        // Whatever is still gathered in the last batch has to go out before the flush and the
        // present, or it would miss this picture.
        support.finishBatch();
    }
    // SDL queues render commands, and the flush makes it carry them out now. Any renderer other
    // than SdlRenderer gives a null cast and skips this.
    if (auto* sdl = dynamic_cast<engine::SdlRenderer*>(&r)) SDL_RenderFlush(sdl->sdlRenderer());
    r.present();
}

void BM_WorldMapFingerScroll(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const char* other = std::getenv("MUNDORA_APP_DIR");
    const std::string appDir = std::string(other ? other : MUNDORA_BUILD_DIR) + "/";
    // The directory is emptied before the run and removed after it, so saved progress from an
    // earlier run cannot change which screens or map state come up.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "mundora-bench-worldmap";
    std::filesystem::remove_all(data);

    for (auto _ : state) {
        engine::HostOptions options;
        options.headless = true;
        options.screenWidth = width;
        options.screenHeight = height;
        options.dataDir = data.string();
        engine::Host host(options);
        if (!host.ok()) {
            state.SkipWithError(host.error().c_str());
            return;
        }
        auto entry = std::make_unique<app::mundora>(host, appDir);
        host.setRoot(entry->createRoot());
        // A screen counts as shown only when the navigator has it active and no loading is under
        // way; the null checks matter because the lambda is polled from the first frames on.
        auto shown = [&](const char* id) {
            auto* game = entry->game();
            return game && game->navigator() && game->navigator()->activeScreenID() == id &&
                   !framework::ScreenLoader::instance().loading();
        };
        // The wait is bounded at 2000 frames, so a screen that does not come up ends the loop
        // instead of hanging the benchmark.
        for (int i = 0; i < 2000 && !shown(app::Game::SCREEN_TITLE); ++i) host.advanceFrame();
        entry->game()->navigator()->activeScreen()->dispatchEventWith(app::Game::SELECT_GAME_MODE, true);
        for (int i = 0; i < 2000 && !shown(app::Game::SCREEN_WORLDMAP); ++i) host.advanceFrame();
        if (!shown(app::Game::SCREEN_WORLDMAP)) {
            state.SkipWithError("the world map did not show");
            return;
        }
        host.advanceTime(2);  // the fade-in and the mascot's entry

        // 600 frames: strokes of 80 frames at 12 units a frame, each followed by 20 frames of fling,
        // to the right end of the map and back.
        const float W = static_cast<float>(::framework::StageDescription::current().width);
        const float y = 700;
        std::vector<double> frameMs;
        // The minimum starts at 0, so the reported lower end is 0 or less whatever the map does;
        // the maximum starts far below, so the first frame replaces it.
        float scrollMin = 0, scrollMax = -1e9f;
        int drawCalls = 0;
        float x = W - 100;
        int direction = -1;
        using Clock = std::chrono::steady_clock;
        for (int frame = 0; frame < 600; ++frame) {
            // Position in a 100-frame cycle: touch down at 0, moves at 1 to 79 (79 * 12 = 948
            // units), release at 80, then no input until 99 while the fling runs.
            const int inStroke = frame % 100;
            if (inStroke == 0) {
                // A stroke starts 100 units in from the edge it moves away from, which leaves it
                // the most room.
                x = direction < 0 ? W - 100 : 100;
                host.touchDown(0, x, y);
            } else if (inStroke < 80) {
                x += 12.0f * static_cast<float>(direction);
                host.touchMove(0, x, y);
            } else if (inStroke == 80) {
                host.touchUp(0, x, y);
            }
            // Only the update and the draw are timed. The touch calls come before the clock
            // starts, and the JSON state is built after it stops, so neither adds to a frame's
            // time.
            const auto t0 = Clock::now();
            host.advanceFrame();
            drawFrame(host);
            const auto t1 = Clock::now();
            frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            drawCalls = std::max(drawCalls, host.renderer().stats().drawCalls);
            const float scroll = host.state()["worldMap"]["scroll"].get<float>();
            scrollMin = std::min(scrollMin, scroll);
            scrollMax = std::max(scrollMax, scroll);
            // Of the frames 0 to 599 only 299 meets this test, so three strokes go left and the
            // next three go right.
            if (inStroke == 99 && frame % 400 == 299) direction = -direction;
        }

        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        // Takes the sample at the truncated rank, without interpolation. For 600 frames p50 is
        // index 299, p95 is 569 (from 569.05) and p99 is 593 (from 593.01).
        const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * (sorted.size() - 1))]; };
        const double mean = std::accumulate(frameMs.begin(), frameMs.end(), 0.0) / frameMs.size();
        const long over =
            std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > 1000.0 / 60; });
        state.counters["mean_ms"] = mean;
        state.counters["p50_ms"] = at(0.5);
        state.counters["p95_ms"] = at(0.95);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = sorted.back();
        state.counters["frames_over_16.7ms"] = static_cast<double>(over);
        std::printf(
            "%dx%d (%s): %zu frames, mean %.2f ms, p50 %.2f, p95 %.2f, p99 %.2f, max %.2f, "
            "over 16.7 ms: %ld; the map scrolled over [%.0f, %.0f], up to %d draw calls a frame\n",
            width, height, host.renderer().name().c_str(), frameMs.size(), mean, at(0.5), at(0.95), at(0.99),
            sorted.back(), over, scrollMin, scrollMax, drawCalls);
        // The root leaves the host before the entry that created it is destroyed, and the host,
        // which the entry was constructed with, goes last at the end of the iteration.
        host.setRoot(nullptr);
        entry.reset();
    }
    resetServices();
    std::filesystem::remove_all(data);
}

}  // namespace

// The two arguments arrive as range(0) and range(1), width and height. One iteration is already a
// run of 600 frames. The time the library itself reports also covers start-up and loading, so
// compare the counters instead.
BENCHMARK(BM_WorldMapFingerScroll)
    ->Args({1024, 768})
    ->Args({1136, 640})
    ->Args({480, 320})
    ->Args({2048, 1536})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
