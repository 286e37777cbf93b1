// 2,000 images from one atlas, each with a running tween: the per-frame cost of advancing the clock,
// and of drawing through our renderer against the same quads in one raw SDL_RenderGeometry call.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Tween.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/RenderSupport.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SubTexture.h"
#include "engine/render/Texture.h"

namespace {
// One Scene, built on first use, serves the registered benchmarks and the closing ratio report.
// Its clock moves the tweens, and its stage is drawn either through RenderSupport or as a recorded
// list of vertices sent straight to SDL. The recording is a snapshot: it matches the stage only
// until the clock next advances, so prepareRaw has to run before drawRaw and no clock step may
// come between the two draws being compared. Code that puts another renderer in place hands the
// current-renderer role back to the host's before leaving.
constexpr int IMAGES = 2000;
constexpr int ATLAS = 256;
constexpr int CELL = 32;
constexpr double FRAME = 1.0 / 60;

struct Scene {
    // Declared first and therefore destroyed last, after this struct's own references to the
    // atlas, the sprites and the clock are gone.
    std::unique_ptr<engine::Host> host;
    std::shared_ptr<engine::AnimationClock> clock = std::make_shared<engine::AnimationClock>();
    std::shared_ptr<engine::Sprite> root = std::make_shared<engine::Sprite>();
    std::shared_ptr<engine::ConcreteTexture> atlas;

    Scene() {
        engine::Log::setEcho(false);
        host = std::make_unique<engine::Host>(
            engine::HostOptions{.screenWidth = 1024, .screenHeight = 768, .seed = 1, .headless = true});
        host->setStageSize(1024, 768);
        std::vector<std::uint8_t> px(ATLAS * ATLAS * 4);
        for (int y = 0; y < ATLAS; ++y) {
            for (int x = 0; x < ATLAS; ++x) {
                std::uint8_t* p = &px[(y * ATLAS + x) * 4];
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = static_cast<std::uint8_t>(x ^ y);
                // The first two columns and rows of each 32-pixel cell are transparent, so the
                // images have see-through edges and need blending.
                p[3] = ((x % CELL) < 2 || (y % CELL) < 2) ? 0 : 255;
            }
        }
        atlas = engine::Texture::fromPixels(px.data(), ATLAS, ATLAS);
        const int cells = ATLAS / CELL;
        for (int i = 0; i < IMAGES; ++i) {
            // The 64 cells are reused in turn. Image 77 takes cell 13, which is column 5, row 1,
            // so its region starts at (160, 32).
            int c = i % (cells * cells);
            auto sub = std::make_shared<engine::SubTexture>(
                atlas, engine::Rectangle{float((c % cells) * CELL), float((c / cells) * CELL), CELL, CELL});
            auto img = std::make_shared<engine::Image>(sub);
            img->setPivotX(CELL / 2.0f);
            img->setPivotY(CELL / 2.0f);
            // Spreads the images without a random source: image 77 lands at (861, 395). x stays
            // within 12 to 1011 and y within 14 to 753. At half scale a quad is 16 pixels wide and
            // reaches about 11.3 from its centre when rotated, so it stays inside the 1024 x 768
            // stage.
            img->setPosition(float((i * 37) % 1000 + 12), float((i * 53) % 740 + 14));
            img->setScale(0.5f);
            root->addChild(img);
            auto t =
                std::make_shared<engine::Tween>(*img, 2.0 + (i % 7) * 0.25, engine::Transitions::EASE_IN_OUT);
            t->animate(engine::Tween::Property::Rotation, 3.0f);
            t->animate(engine::Tween::Property::Alpha, 0.4f);
            t->setRepeatCount(0);
            t->setReverse(true);
            clock->add(t);
        }
        host->stage().clock().add(clock);
        host->setRoot(root);
        // Half a second in, every tween is part of the way through its first run, so the first
        // draw already has rotated, partly faded images.
        clock->advanceTime(0.5);
    }

    // Leaves its commands in SDL's queue. Callers that time it call SDL_RenderFlush themselves, to
    // match the flush inside drawRaw.
    void drawOurs() {
        engine::Renderer& r = host->renderer();
        r.clear(0, 1);
        engine::RenderSupport support(r, engine::Matrix{});
        host->stage().render(support);
        // Sends the last open batch, which nothing after it would trigger.
        support.finishBatch();
    }

    // The same quads, transformed once up front, in one raw call.
    std::vector<SDL_Vertex> rawVertices;
    std::vector<int> rawIndices;
    // Draws the stage once into a renderer that records triangles instead of drawing them. The
    // result has the positions and colours that our own renderer would be given, so the two draws
    // differ only in how they reach SDL.
    void prepareRaw() {
        engine::Renderer& r = host->renderer();
        struct Capture : engine::Renderer {
            engine::Renderer& real;
            std::vector<SDL_Vertex>* v;
            std::vector<int>* idx;
            Capture(engine::Renderer& rr, std::vector<SDL_Vertex>* vv, std::vector<int>* ii)
                : real(rr), v(vv), idx(ii) {}
            int outputWidth() const override { return real.outputWidth(); }
            int outputHeight() const override { return real.outputHeight(); }
            void clear(std::uint32_t, float) override {}
            void drawTriangles(const engine::ConcreteTexture*, const engine::Vertex* vs, int n, const int* is,
                               int m, engine::BlendMode) override {
                // Each batch numbers its vertices from 0, while the recording is one long list. If
                // 400 vertices are already stored, index 2 of the next batch becomes 402.
                int base = static_cast<int>(v->size());
                // Relies on engine::Vertex having the same memory layout as SDL_Vertex; a change
                // to either struct's fields breaks this cast.
                for (int i = 0; i < n; ++i) v->push_back(reinterpret_cast<const SDL_Vertex*>(vs)[i]);
                for (int i = 0; i < m; ++i) idx->push_back(base + is[i]);
            }
            void present() override {}
            bool setRenderTarget(engine::ConcreteTexture*) override { return false; }
            engine::ConcreteTexture* renderTarget() const override { return nullptr; }
            engine::SurfacePtr readPixels(const engine::Rectangle&) override { return nullptr; }
            void upload(engine::ConcreteTexture&) override {}
            void release(engine::ConcreteTexture&) override {}
            bool createTarget(engine::ConcreteTexture&) override { return false; }
            bool producesPixels() const override { return true; }
            std::string name() const override { return "capture"; }
        } capture(r, &rawVertices, &rawIndices);
        // The library may call a benchmark function several times, and printRatio records again;
        // without clearing, the quads would pile up.
        rawVertices.clear();
        rawIndices.clear();
        engine::RenderSupport support(capture, engine::Matrix{});
        host->stage().render(support);
        support.finishBatch();
        // capture is a local object, so it must not remain the current renderer once this method
        // returns.
        engine::Renderer::setCurrent(&r);
    }
    void drawRaw() {
        // The cast is unchecked and needs a host whose renderer is an SdlRenderer.
        auto& sdl = static_cast<engine::SdlRenderer&>(host->renderer());
        host->renderer().clear(0, 1);
        auto* tex = static_cast<SDL_Texture*>(atlas->nativeHandle());
        // The recording drops each batch's texture and blend mode, so one atlas and one mode are
        // set here for all the quads.
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(sdl.sdlRenderer(), tex, rawVertices.data(), static_cast<int>(rawVertices.size()),
                           rawIndices.data(), static_cast<int>(rawIndices.size()));
        // SDL_RenderGeometry only queues work; without the flush the timing would miss its
        // execution.
        SDL_RenderFlush(sdl.sdlRenderer());
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_ClockAdvance(benchmark::State& state) {
    Scene& s = scene();
    // The shared clock stays advanced afterwards, so later draws show the tweens wherever this
    // loop left them.
    for (auto _ : state) s.clock->advanceTime(FRAME);
    // Rate plus invert gives elapsed seconds divided by tweens advanced. A frame of 600
    // microseconds over 2,000 tweens is 3e-7 s, which the console shows as 300n.
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * IMAGES,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClockAdvance)->Unit(benchmark::kMicrosecond);

void BM_DrawOurRenderer(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.drawOurs();
        SDL_RenderFlush(static_cast<engine::SdlRenderer&>(s.host->renderer()).sdlRenderer());
    }
}
BENCHMARK(BM_DrawOurRenderer)->Unit(benchmark::kMillisecond);

// Our side alone: walking the tree, transforming and batching, with a renderer that draws nothing.
void BM_BuildBatchesOnly(benchmark::State& state) {
    Scene& s = scene();
    engine::NullRenderer null(1024, 768);
    for (auto _ : state) {
        engine::RenderSupport support(null, engine::Matrix{});
        s.host->stage().render(support);
        support.finishBatch();
    }
    // null is about to go out of scope, and the benchmarks that follow draw with the host's
    // renderer.
    engine::Renderer::setCurrent(&s.host->renderer());
}
BENCHMARK(BM_BuildBatchesOnly)->Unit(benchmark::kMicrosecond);

void BM_DrawRawGeometry(benchmark::State& state) {
    Scene& s = scene();
    // Recorded outside the timed loop, so only the SDL calls count.
    s.prepareRaw();
    for (auto _ : state) s.drawRaw();
}
BENCHMARK(BM_DrawRawGeometry)->Unit(benchmark::kMillisecond);

// Both draws alternate in one loop so the ratio compares like with like.
void printRatio() {
    Scene& s = scene();
    // Taken after any earlier benchmark has moved the clock, so that both sides draw the same
    // positions.
    s.prepareRaw();
    using Clock = std::chrono::steady_clock;
    double ours = 0, raw = 0;
    constexpr int ROUNDS = 60;
    for (int i = 0; i < ROUNDS; ++i) {
        auto t0 = Clock::now();
        s.drawOurs();
        SDL_RenderFlush(static_cast<engine::SdlRenderer&>(s.host->renderer()).sdlRenderer());
        auto t1 = Clock::now();
        s.drawRaw();
        auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        raw += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    auto c0 = Clock::now();
    // Timed only after the draw rounds: advancing between them would move our images away from the
    // recorded quads.
    for (int i = 0; i < ROUNDS; ++i) s.clock->advanceTime(FRAME);
    double advanceUs = std::chrono::duration<double, std::micro>(Clock::now() - c0).count() / ROUNDS;
    std::printf("\n%d images, one atlas, one tween each (renderer: %s)\n", IMAGES,
                s.host->renderer().name().c_str());
    std::printf("clock advance: %.1f us per frame, %.3f us per tween (aim < 0.5)\n", advanceUs,
                advanceUs / IMAGES);
    std::printf("draw: ours %.3f ms, raw SDL_RenderGeometry %.3f ms per frame, ratio %.2f (aim <= 1.5)\n",
                ours / ROUNDS, raw / ROUNDS, ours / raw);
}
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the run here, before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Runs whatever the benchmark filter selected, since scene() builds the scene if no benchmark
    // has done so.
    printRatio();
    benchmark::Shutdown();
    return 0;
}
