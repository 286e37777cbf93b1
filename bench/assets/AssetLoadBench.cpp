// Time to load a screen's worth of pictures (two atlases, four JPEG backgrounds, one PNG) through the
// asset store, against decoding the same files one after the other with SDL_image. Prints both and
// their ratio. The fixture pictures are generated into a temporary directory first.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// main builds the fixture once and leaves its location in two globals: g_dir, which the store
// benchmark enqueues as a whole directory, and g_images, the picture paths that the direct decode
// walks. Both must be filled before the benchmarks run. Google Benchmark reports to a Capture,
// which keeps the timings by name so that main can print the ratio afterwards and then delete the
// directory.
fs::path g_dir;
std::vector<std::string> g_images;

// Soft gradients with some noise: compresses like painted art, not like a flat colour.
SDL_Surface* picture(int w, int h, unsigned seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    std::uint32_t r = seed;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            r = r * 1664525u + 1013904223u;
            const int n = static_cast<int>((r >> 24) & 15);
            // The noise, 0 to 15, can push a channel past 255, and the mask wraps it: at x = 2047
            // of 2048 the ramp is 254, and 254 + 15 = 269 is stored as 13.
            row[x * 4 + 0] = static_cast<std::uint8_t>((x * 255 / w + n) & 255);
            row[x * 4 + 1] = static_cast<std::uint8_t>((y * 255 / h + n) & 255);
            row[x * 4 + 2] = static_cast<std::uint8_t>(((x + y) / 8 + seed * 40) & 255);
            // Whole 64-pixel squares are fully transparent, in diagonal bands: along the top row
            // those starting at x = 0, 320, 640 and so on.
            row[x * 4 + 3] = ((x / 64 + y / 64) % 5 == 0) ? 0 : 255;
        }
    }
    return s;
}

void makeFixture() {
    // The process id keeps two simultaneous runs out of each other's directory.
    g_dir = fs::temp_directory_path() / ("mundora-bench-assets-" + std::to_string(::getpid()));
    fs::create_directories(g_dir);
    for (int a = 0; a < 2; ++a) {
        const std::string name = "atlas" + std::to_string(a);
        SDL_Surface* s = picture(2048, 1024, a + 1);
        IMG_SavePNG(s, (g_dir / (name + ".png")).c_str());
        SDL_FreeSurface(s);
        std::ofstream xml(g_dir / (name + ".xml"));
        xml << "<TextureAtlas imagePath=\"" << name << ".png\">\n";
        // Sixteen parts to a row, 128 pixels apart but 120 wide, which leaves an 8-pixel gap. Part
        // 17 lies at x = 128, y = 128.
        for (int i = 0; i < 128; ++i)
            xml << "  <SubTexture name=\"" << name << "_part" << i << "\" x=\"" << (i % 16) * 128 << "\" y=\""
                << (i / 16) * 128 << "\" width=\"120\" height=\"120\"/>\n";
        xml << "</TextureAtlas>\n";
        g_images.push_back((g_dir / (name + ".png")).string());
    }
    for (int b = 0; b < 4; ++b) {
        SDL_Surface* s = picture(1024, 768, 10 + b);
        const auto path = g_dir / ("mappemonde_" + std::to_string(b) + ".jpg");
        IMG_SaveJPG(s, path.c_str(), 85);
        SDL_FreeSurface(s);
        g_images.push_back(path.string());
    }
    SDL_Surface* s = picture(1024, 768, 20);
    IMG_SavePNG(s, (g_dir / "worldmap_popup.png").c_str());
    SDL_FreeSurface(s);
    g_images.push_back((g_dir / "worldmap_popup.png").string());
}

void BM_AssetStore(benchmark::State& state) {
    for (auto _ : state) {
        // A new store per pass, so a load cannot be answered from the previous pass's store. Its
        // construction and destruction fall inside the timing.
        engine::AssetStore store(1);
        store.enqueue(g_dir.string());
        bool done = false;
        store.loadQueue([&](double ratio) { done = ratio >= 1.0; });
        // The load moves on through update(), so this loop has to keep calling it until the
        // callback has seen a ratio of 1. The second check of done skips a useless sleep after the
        // last update.
        while (!done) {
            store.update();
            if (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        benchmark::DoNotOptimize(store.getTexture("atlas1_part7"));
    }
}

void BM_SdlImageDirect(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& path : g_images) {
            SDL_Surface* s = IMG_Load(path.c_str());
            // Converted so that every picture ends as 32-bit RGBA, whatever layout its decoder
            // returned.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            benchmark::DoNotOptimize(rgba->pixels);
            SDL_FreeSurface(rgba);
            SDL_FreeSurface(s);
        }
    }
}

class Capture : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows such as mean and median are skipped. With repetitions, the last one
        // overwrites the earlier times under the same name.
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setEcho(false);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    makeFixture();
    // Wall-clock time is needed here: CPU time would leave out the sleeps in the store's wait
    // loop.
    benchmark::RegisterBenchmark("AssetStore/screen", BM_AssetStore)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("SdlImage/screen", BM_SdlImageDirect)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    Capture reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double store = 0, direct = 0;
    for (const auto& [name, t] : reporter.times) {
        // Matched by prefix because the library appends to the registered name, as in
        // "AssetStore/screen/real_time".
        if (name.rfind("AssetStore/", 0) == 0) store = t;
        if (name.rfind("SdlImage/", 0) == 0) direct = t;
    }
    // A command-line filter can leave out either benchmark; its time then stays 0 and no ratio is
    // printed.
    if (store > 0 && direct > 0)
        std::printf("asset store / direct SDL_image decode: %.2f (%.1f ms vs %.1f ms; aim: at most 1.3)\n",
                    store / direct, store, direct);
    fs::remove_all(g_dir);
    benchmark::Shutdown();
    return 0;
}
