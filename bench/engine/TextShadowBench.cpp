// 30 Chinese text fields with the system-font drop shadow: the per-frame cost of drawing them with
// the shadow picture kept between frames (as text fields do) and with it blurred again every frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/display/FragmentFilter.h"
#include "engine/display/RenderSupport.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/text/TextField.h"

namespace {
constexpr int FIELDS = 30;
constexpr int COLUMNS = 5;

const char* const TEXTS[] = {
    "\xE5\x87\x86\xE5\xA4\x87\xE5\xA5\xBD\xE4\xBA\x86\xE5\x90\x97",  // 准备好了吗
    "\xE4\xB8\x96\xE7\x95\x8C\xE5\x9C\xB0\xE5\x9B\xBE",              // 世界地图
    "\xE5\xA4\xAA\xE6\xA3\x92\xE4\xBA\x86",                          // 太棒了
    "\xE4\xB8\xAD\xE5\x9B\xBD",                                      // 中国
    "\xE4\xB8\x8B\xE4\xB8\x80\xE5\x85\xB3",                          // 下一关
};

// Owns its host for one benchmark run and gives the previous renderer back afterwards, so the other
// engine benchmarks in this executable keep theirs.
class ShadowScene {
public:
    explicit ShadowScene(bool cached) : _previous(engine::Renderer::current()) {
        engine::Log::setEcho(false);
        _host = std::make_unique<engine::Host>(
            engine::HostOptions{.screenWidth = 1024, .screenHeight = 768, .seed = 1, .headless = true});
        _host->setStageSize(1024, 768);
        auto root = std::make_shared<engine::Sprite>();
        for (int i = 0; i < FIELDS; ++i) {
            auto tf = std::make_shared<engine::TextField>(
                200, 60, TEXTS[i % std::size(TEXTS)],
                engine::TextFormat{.font = "Heiti SC Medium", .size = 32, .color = 0xFFFFFF});
            tf->setDropShadow();
            tf->filter()->setCached(cached);
            tf->setPosition(float((i % COLUMNS) * 204), float((i / COLUMNS) * 120 + 20));
            root->addChild(tf);
        }
        _host->setRoot(root);
    }
    ~ShadowScene() {
        _host.reset();
        engine::Renderer::setCurrent(_previous);
    }
    bool ok() const { return _host->ok(); }

    void drawFrame() {
        engine::Renderer& r = _host->renderer();
        r.clear(0, 1);
        engine::RenderSupport support(r, engine::Matrix{});
        _host->stage().render(support);
        support.finishBatch();
        SDL_RenderFlush(static_cast<engine::SdlRenderer&>(r).sdlRenderer());
    }

private:
    engine::Renderer* _previous;
    std::unique_ptr<engine::Host> _host;
};

void runFrames(benchmark::State& state, bool cached) {
    ShadowScene scene(cached);
    if (!scene.ok()) {
        state.SkipWithError("no headless host");
        return;
    }
    scene.drawFrame();  // lays out the texts and draws the first shadow pictures
    for (auto _ : state) scene.drawFrame();
    state.counters["per_field"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FIELDS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ShadowedChineseTextCached(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_ShadowedChineseTextCached)->Unit(benchmark::kMillisecond);

void BM_ShadowedChineseTextRedrawnEveryFrame(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_ShadowedChineseTextRedrawnEveryFrame)->Unit(benchmark::kMillisecond);
}  // namespace
