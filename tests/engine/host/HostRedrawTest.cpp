// The host draws a frame only when something visible changed since the last picture, never while
// its window is hidden, and reports its frames (--stats, `dump stats`).
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/animation/AnimationClock.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Log.h"
#include "engine/core/Redraw.h"
#include "engine/core/ResourceCounters.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/FrameStats.h"
#include "engine/host/Host.h"
#include "engine/host/HostOptions.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// A script run in a window (hidden from the test's display by the offscreen driver) draws the frames
// that changed something, as the interactive loop does. SDL's software renderer draws it: no GL
// driver is loaded for a test.
HostOptions windowedScript() {
    // SDL reads these hints when a window or renderer is made, so they have to be set before the
    // caller constructs its Host from the options.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The tests that use these options step the frames themselves and do not call run(), so the
    // script name is not opened as a file by them.
    return HostOptions{.windowed = true, .screenWidth = 64, .screenHeight = 48, .script = "test"};
}

// Adds up the drawn frames of every screen, because the report is split by screen name. The report
// stays in a local while the loop runs: items() refers to the value it was called on and would
// dangle on a temporary.
long drawn(const Host& host) {
    long n = 0;
    const nlohmann::json stats = host.stats();
    for (const auto& [id, s] : stats["screens"].items()) n += s["drawnFrames"].get<long>();
    return n;
}

// Follows one running count: 1 for the first picture, 2 after a move, 7 after a five-frame fade.
// Each step that should add nothing runs several frames, so that a late redraw would show as well.
TEST(HostRedraw, AFrameIsDrawnOnlyWhenSomethingVisibleChanged) {
    Log::setEcho(false);
    Host host(windowedScript());
    // Making a window can fail on the machine that runs the test, so the test stops here with the
    // host's own error.
    ASSERT_TRUE(host.ok()) << host.error();
    auto root = std::make_shared<Sprite>();
    auto quad = std::make_shared<Quad>(10, 10);
    root->addChild(quad);
    host.setRoot(root);
    host.advanceFrame();
    EXPECT_EQ(drawn(host), 1) << "the first picture";
    host.advanceFrames(5);
    EXPECT_EQ(drawn(host), 1) << "nothing changed";
    quad->setX(20);
    host.advanceFrame();
    EXPECT_EQ(drawn(host), 2);
    // x is already 20. The setter has to compare the values, since marking a change on every call
    // would draw one more frame here.
    quad->setX(20);
    host.advanceFrames(3);
    EXPECT_EQ(drawn(host), 2) << "the same value again";
    // At 60 frames a second this fade lasts exactly five frames, and each gives a new alpha: 2 + 5
    // = 7 pictures.
    host.stage().clock().tween(*quad, 5.0 / 60, {.alpha = 0.0f});
    host.advanceFrames(5);
    EXPECT_EQ(drawn(host), 7) << "a running fade draws every frame";
    host.advanceFrames(5);
    EXPECT_EQ(drawn(host), 7) << "nothing once it has ended";
}

// The change is made while the window is hidden and has to stay pending across the frames that are
// skipped.
TEST(HostRedraw, NothingIsDrawnWhileTheWindowIsHiddenAndTheChangeShowsWhenItComesBack) {
    Log::setEcho(false);
    Host host(windowedScript());
    ASSERT_TRUE(host.ok()) << host.error();
    auto quad = std::make_shared<Quad>(10, 10);
    host.setRoot(quad);
    host.advanceFrame();
    const long before = drawn(host);
    SDL_HideWindow(host.window());
    quad->setY(5);
    // These frames still update but must not use up the pending change, or the window would come
    // back with the old picture.
    host.advanceFrames(4);
    EXPECT_EQ(drawn(host), before);
    SDL_ShowWindow(host.window());
    host.advanceFrame();
    // Exactly one more: the four skipped frames are not made up for, and showing the window adds
    // no second picture.
    EXPECT_EQ(drawn(host), before + 1) << "the change made while hidden is drawn";
}

// The report is read back from the script's output as JSON, which also proves that "dump stats"
// prints nothing else there.
TEST(HostRedraw, DumpStatsGivesTheFrameReportPerScreen) {
    Log::setEcho(false);
    Host host(HostOptions{.screenWidth = 64, .screenHeight = 48, .headless = true});
    ASSERT_TRUE(host.ok()) << host.error();
    host.setRoot(std::make_shared<Quad>(10, 10));
    std::ostringstream out, err;
    ASSERT_EQ(host.runScriptText("frames 3\ndump stats\n", out, err), 0) << err.str();
    const auto stats = nlohmann::json::parse(out.str());
    ASSERT_TRUE(stats["screens"].contains("")) << out.str();  // no navigator: the screen has no name
    const auto& screen = stats["screens"][""];
    // Three frames from "frames 3": the dump that follows adds none of its own.
    EXPECT_EQ(screen["frames"], 3);
    EXPECT_EQ(screen["drawnFrames"], 0) << "headless runs draw only for screenshots";
    EXPECT_EQ(screen["changedFrames"], 1) << "but count the frames a window would draw: the first";
    for (const char* key : {"updateMs", "drawMs", "frameMs"}) {
        EXPECT_TRUE(screen[key].contains("mean")) << key;
        EXPECT_TRUE(screen[key].contains("p99")) << key;
    }
    for (const char* key : {"drawCallsPerFrame", "quadsPerFrame", "textureBytes", "soundBytes"})
        EXPECT_TRUE(screen.contains(key)) << key;
    // rfind with position 0 matches at the very start or not at all, so this means "begins with"
    // and leaves the rest of the renderer's name open.
    EXPECT_EQ(stats["renderer"].get<std::string>().rfind("software", 0), 0u) << stats["renderer"];
    EXPECT_TRUE(stats.contains("audio"));
    // An unknown word after "dump" is a bad command, which is exit code 2.
    EXPECT_EQ(host.runScriptText("dump nonsense\n", out, err), 2);
}

TEST(HostRedraw, StatsIsAnOption) {
    const char* argv[] = {"mundora", "--stats", "--headless"};
    std::string error;
    auto options = HostOptions::parse(3, argv, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->stats);
    const char* plain[] = {"mundora"};
    EXPECT_FALSE(HostOptions::parse(1, plain, error)->stats);
}

// Feeds frames with known costs straight into the collector, without a host, so that each figure
// can be worked out by hand. Updates are averaged over all frames, but draw time, calls and quads
// over the drawn ones.
TEST(FrameStats, MeansAndPercentilesOfEachScreenAndTheDrawOfDrawnFramesOnly) {
    FrameStats stats;
    // 100 frames of the title: update 1..100 ms, every other one drawn in 2 ms with 3 calls.
    for (int i = 1; i <= 100; ++i) {
        FrameStats::Frame f;
        f.updateSeconds = i / 1000.0;
        f.drawn = i % 2 == 0;
        f.drawSeconds = f.drawn ? 0.002 : 0;
        f.drawCalls = f.drawn ? 3 : 0;
        f.quads = f.drawn ? 12 : 0;
        // Grows from 10 to 1000 bytes. The report keeps the peak of 1000, where a mean would give
        // 505.
        f.textureBytes = static_cast<std::size_t>(i) * 10;
        f.soundBytes = 7;
        stats.record("screenTitle", f);
    }
    // A second screen with a single frame that was not drawn, for the case where the draw figures
    // have no samples.
    stats.record("screenWorldMap", FrameStats::Frame{.updateSeconds = 0.004});
    const auto j = stats.toJson();
    const auto& title = j["screens"]["screenTitle"];
    EXPECT_EQ(title["frames"], 100);
    EXPECT_EQ(title["drawnFrames"], 50);
    // The mean of 1 to 100 is 101 / 2 = 50.5, and the 99th of the hundred sorted values is 99.
    EXPECT_NEAR(title["updateMs"]["mean"].get<double>(), 50.5, 1e-3);
    EXPECT_NEAR(title["updateMs"]["p99"].get<double>(), 99, 1e-3);
    // Over all 100 frames this would be 1 ms, as half of them cost nothing to draw.
    EXPECT_NEAR(title["drawMs"]["mean"].get<double>(), 2, 1e-3);
    // The whole frame is averaged over all 100: 50.5 ms of updates plus 50 x 2 / 100 = 1 ms of
    // drawing.
    EXPECT_NEAR(title["frameMs"]["mean"].get<double>(), 51.5, 1e-3);
    EXPECT_NEAR(title["drawCallsPerFrame"].get<double>(), 3, 1e-9);
    EXPECT_NEAR(title["quadsPerFrame"].get<double>(), 12, 1e-9);
    EXPECT_EQ(title["textureBytes"], 1000) << "the most held while it showed";
    EXPECT_EQ(title["soundBytes"], 7);
    const auto& map = j["screens"]["screenWorldMap"];
    EXPECT_EQ(map["frames"], 1);
    EXPECT_EQ(map["drawnFrames"], 0);
    // With no drawn frame the percentile is a plain 0, not null or a division by zero.
    EXPECT_EQ(map["drawMs"]["p99"], 0.0);
    const std::string table = stats.report();
    EXPECT_LT(table.find("screenTitle"), table.find("screenWorldMap")) << "in the order they showed\n"
                                                                       << table;
}

TEST(ResourceCounters, TextureBytesFollowTheLiveTextures) {
    // The counter is shared by the whole process, so the checks measure differences from what
    // other live textures already hold.
    const std::size_t before = ResourceCounters::textureBytes();
    {
        auto t = Texture::fromColor(16, 8, 0xff0000);
        // Four bytes a pixel: 16 x 8 x 4 = 512.
        EXPECT_EQ(ResourceCounters::textureBytes(), before + 16 * 8 * 4);
        // New pixels of another size replace the old count: the 512 bytes go and 4 x 4 x 4 = 64
        // come. The SurfacePtr takes ownership of the raw surface.
        t->setPixels(SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32)));
        EXPECT_EQ(ResourceCounters::textureBytes(), before + 4 * 4 * 4);
    }
    // The texture died with the block above, and its 64 bytes must have gone with it.
    EXPECT_EQ(ResourceCounters::textureBytes(), before);
}

}  // namespace
