// The desktop window: the stage fitted into any window size (never stretched, bars in the letterbox
// colour), full screen toggled by F11 and Alt+Enter through SDL's own queue, the window closed by the
// player, --help and --version.
#include <SDL.h>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/NativeLayer.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/input/KeyboardEvent.h"

using namespace engine;

namespace {

// The two colours differ in every channel, so one sampled pixel tells stage from bar. Both are
// written 0xRRGGBB, the order pixel() returns.
constexpr std::uint32_t SEA = 0x5BC0EB;
constexpr std::uint32_t STAGE_RED = 0xE03020;

// Steps down by pitch rather than width * 4, because SDL may pad its rows. The alpha byte is
// dropped, so the bytes 5B C0 EB FF come back as 0x5BC0EB. Nothing is bounds-checked here: callers
// must keep x and y inside the surface.
std::uint32_t pixel(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    const std::uint8_t* p = row + x * 4;  // RGBA32
    return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}

// A headless host with a window, a 1024 x 768 stage, and a red quad far larger than the stage: whatever
// of it lies outside the stage must never reach the bars.
struct Letterboxed {
    Host host{HostOptions{.screenWidth = 1024, .screenHeight = 768, .headless = true}};
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();

    // The quad spans -1500 to 2500 on both axes. At 1080 x 1920 a bar is 555 pixels, about 526
    // stage units, so an unclipped quad would paint right over it and the colour checks would
    // notice. One frame is run here so that each test starts from a host that has already advanced
    // with this root.
    Letterboxed() {
        host.setStageSize(1024, 768);
        host.stage().setLetterboxColor(SEA);
        auto big = std::make_shared<Quad>(4000, 4000, STAGE_RED);
        big->setPosition(-1500, -1500);
        root->addChild(big);
        host.setRoot(root);
        host.advanceFrame();
    }
};

// The expected rectangles follow from the smaller of ow / sw and oh / sh. For 1920 x 1080 that is
// min(1.875, 1.40625), so the width is 1024 * 1.40625 = 1440 and the left edge (1920 - 1440) / 2 =
// 240. One pixel more leaves 481 to share, which splits into 240 and 241. A stage of zero width
// gets the whole output rather than a division by zero.
TEST(StageShowAll, FitsTheStageInsideAnyOutputOnWholePixels) {
    struct Case {
        float sw, sh, ow, oh;
        Rectangle expected;
    };
    for (const Case& c : {
             Case{1024, 768, 1024, 768, {0, 0, 1024, 768}},          // same shape: the whole output
             Case{1363.2f, 768, 1136, 640, {0, 0, 1136, 640}},       // an unrounded stage width
             Case{1024, 768, 800, 600, {0, 0, 800, 600}},            // smaller, same shape
             Case{1024, 768, 1920, 1080, {240, 0, 1440, 1080}},      // wider: fills the height, bars beside
             Case{1024, 768, 1080, 1920, {0, 555, 1080, 810}},       // narrower: fills the width, bars above and below
             Case{1024, 768, 1921, 1080, {240, 0, 1440, 1080}},      // an odd leftover: the bar on the right is a pixel wider
             Case{1024, 768, 0, 0, {0, 0, 0, 0}},                    // minimised
             Case{0, 768, 800, 600, {0, 0, 800, 600}},               // no stage yet
         }) {
        SCOPED_TRACE(std::to_string(c.ow) + "x" + std::to_string(c.oh));
        EXPECT_EQ(Stage::showAll(c.sw, c.sh, c.ow, c.oh), c.expected);
    }
}

TEST(HostWindow, AResizedWindowKeepsTheStageUnstretchedWithBarsInTheLetterboxColour) {
    Log::setEcho(false);
    Letterboxed f;
    struct Case {
        int w, h;
        Rectangle viewport;
    };
    // The cases share one host, so each resize starts from the window the case before it left
    // behind, and their order matters to the event count below.
    for (const Case& c : {Case{800, 600, {0, 0, 800, 600}}, Case{1920, 1080, {240, 0, 1440, 1080}},
                          Case{1080, 1920, {0, 555, 1080, 810}}, Case{1024, 768, {0, 0, 1024, 768}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        int resizes = 0;
        // Declared after the counter and so destroyed before it, which matters because the
        // listener registered under this token captures the counter by reference.
        Lifetime probe;
        f.host.stage().addEventListener(Event::RESIZE, [&](Event&) { ++resizes; }, probe.token());
        const Rectangle before = f.host.stage().viewport();
        f.host.resizeWindow(c.w, c.h);
        f.host.advanceFrame();  // the window's size event arrives with the next frame's events
        EXPECT_EQ(f.host.stage().viewport(), c.viewport);
        EXPECT_FLOAT_EQ(f.host.stage().stageWidth(), 1024) << "the logical stage stays";
        // No case has the viewport of the one before it, so each pass in this order expects
        // exactly one event. The 0 is for a case that leaves the rectangle as it was.
        EXPECT_EQ(resizes, before == c.viewport ? 0 : 1) << "the display tree hears a move once";
        const auto state = f.host.state()["window"];
        EXPECT_EQ(state["width"], c.w);
        EXPECT_EQ(state["height"], c.h);
        EXPECT_EQ(state["viewport"]["y"], c.viewport.y);

        auto shot = f.host.capture();
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->w, c.w);
        ASSERT_EQ(shot->h, c.h);
        const int vx = static_cast<int>(c.viewport.x), vy = static_cast<int>(c.viewport.y);
        const int vw = static_cast<int>(c.viewport.width), vh = static_cast<int>(c.viewport.height);
        // Inside the viewport, its corners included, the stage; outside, the bars.
        EXPECT_EQ(pixel(shot.get(), vx, vy), STAGE_RED);
        // The far edges are exclusive, hence the -1. At 1920 x 1080 the last stage column is 240 +
        // 1440 - 1 = 1679, and column 1680 is already bar.
        EXPECT_EQ(pixel(shot.get(), vx + vw - 1, vy + vh - 1), STAGE_RED);
        // Without this guard a viewport starting at 0 would make vx - 1 negative and read outside
        // the row.
        if (vx > 0) {
            EXPECT_EQ(pixel(shot.get(), vx - 1, c.h / 2), SEA);
            EXPECT_EQ(pixel(shot.get(), vx + vw, c.h / 2), SEA);
            EXPECT_EQ(pixel(shot.get(), 0, 0), SEA);
        }
        // The same for bars above and below: at 1080 x 1920 the rows checked are 554 and 555 + 810
        // = 1365, right against the stage's edges, where a rounding slip would show first.
        if (vy > 0) {
            EXPECT_EQ(pixel(shot.get(), c.w / 2, vy - 1), SEA);
            EXPECT_EQ(pixel(shot.get(), c.w / 2, vy + vh), SEA);
            EXPECT_EQ(pixel(shot.get(), c.w - 1, c.h - 1), SEA);
        }
    }
    Log::setEcho(true);
}

TEST(HostWindow, TouchesLandOnTheStagePointUnderThemAfterAResize) {
    Log::setEcho(false);
    Letterboxed f;
    f.host.resizeWindow(1920, 1080);
    f.host.advanceFrame();
    // Device pixel (240 + 1440 / 2, 540) is the stage's centre.
    EXPECT_EQ(f.host.stage().deviceToStage({960, 540}), (Point{512, 384}));
    // Stage corners land on the viewport's corners, not the window's: x runs from 240 to 240 +
    // 1024 * 1.40625 = 1680.
    EXPECT_EQ(f.host.stage().stageToDevice({0, 0}), (Point{240, 0}));
    EXPECT_EQ(f.host.stage().stageToDevice({1024, 768}), (Point{1680, 1080}));
    Log::setEcho(true);
}

TEST(HostWindow, NativeLayersHearTheStageMove) {
    Log::setEcho(false);
    // Records each pair of rectangles it is told, so the test can check the number of calls as
    // well as their arguments.
    struct Layer : NativeLayer {
        std::vector<std::pair<Rectangle, Rectangle>> moves;
        void onViewportChanged(const Rectangle& before, const Rectangle& after) override {
            moves.emplace_back(before, after);
        }
    };
    Letterboxed f;
    auto layer = std::make_shared<Layer>();
    f.host.stage().addNativeLayer(layer);
    f.host.resizeWindow(1080, 1920);
    f.host.advanceFrame();
    // Fatal on a mismatch, because the next lines index the first element. The layer was added
    // after the fixture's own frame, so the resize is the one change it can hear of.
    ASSERT_EQ(layer->moves.size(), 1u);
    EXPECT_EQ(layer->moves[0].first, (Rectangle{0, 0, 1024, 768}));
    EXPECT_EQ(layer->moves[0].second, (Rectangle{0, 555, 1080, 810}));
    // Removal goes by raw pointer; the shared_ptr held here keeps the layer alive through the
    // call.
    f.host.stage().removeNativeLayer(layer.get());
    Log::setEcho(true);
}

TEST(HostWindow, F11AndAltEnterToggleFullScreenThroughTheDevicesQueue) {
    Log::setEcho(false);
    Letterboxed f;
    struct Case {
        const char* name;
        int key, mods;
        bool toggles;
    };
    int keysSeen = 0;
    Lifetime probe;
    f.host.stage().addEventListener(KeyboardEvent::KEY_DOWN, [&](Event&) { ++keysSeen; }, probe.token());
    // Either Alt key and either Enter key will do, while the last two cases show that neither half
    // of the chord switches on its own.
    for (const Case& c : {Case{"F11", SDLK_F11, 0, true}, Case{"Alt+Enter", SDLK_RETURN, KMOD_LALT, true},
                          Case{"right Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, true},
                          Case{"Enter alone", SDLK_RETURN, 0, false}, Case{"Alt alone", SDLK_LALT, KMOD_LALT, false}}) {
        SCOPED_TRACE(c.name);
        const bool before = f.host.fullscreen();
        const int seenBefore = keysSeen;
        f.host.pressKey(c.key, c.mods);
        EXPECT_EQ(f.host.fullscreen(), before) << "nothing happens before the next frame's events";
        f.host.advanceFrame();
        EXPECT_EQ(f.host.fullscreen(), c.toggles ? !before : before);
        EXPECT_EQ(f.host.state()["window"]["fullscreen"], f.host.fullscreen());
        // The switch keys are the desktop's: the game never sees them.
        EXPECT_EQ(keysSeen - seenBefore, c.toggles ? 0 : 1);
        // A second press undoes the first, so every case starts from a window again and does not
        // depend on the ones before it.
        if (c.toggles) {
            f.host.pressKey(c.key, c.mods);
            f.host.advanceFrame();
            EXPECT_EQ(f.host.fullscreen(), before) << "and back";
        }
    }
    // Back to a window of the size it had.
    f.host.setFullscreen(true);
    f.host.advanceFrame();
    f.host.setFullscreen(false);
    f.host.advanceFrame();
    EXPECT_EQ(f.host.windowSize(), (std::pair<int, int>{1024, 768}));
    Log::setEcho(true);
}

TEST(HostWindow, ScriptsResizeToggleAndCloseTheWindow) {
    Log::setEcho(false);
    Letterboxed f;
    std::ostringstream out, err;
    // Each expect tests the command just before it. The 555 is (1920 - 810) / 2, the bar above the
    // stage in a 1080 x 1920 window. The last command leaves the host windowed, which the close
    // check further down relies on.
    EXPECT_EQ(f.host.runScriptText("window 1080x1920\n"
                                   "expect state window.viewport.y 555\n"
                                   "key f11\n"
                                   "expect state window.fullscreen true\n"
                                   "key alt+enter\n"
                                   "expect state window.fullscreen false\n"
                                   "window fullscreen\n"
                                   "expect state window.fullscreen true\n"
                                   "window windowed\n",
                                   out, err),
              0)
        << err.str();
    // A missing argument, a 10 x 10 size, a word that is no size and an unaccepted key all give 2,
    // where a script that runs through gives 0. Fresh streams keep the messages of one script out
    // of the next.
    for (const char* bad : {"window\n", "window 10x10\n", "window big\n", "key f12\n"}) {
        std::ostringstream o, e;
        EXPECT_EQ(f.host.runScriptText(bad, o, e), 2) << bad;
    }
    // Closing ends the run where it is: what follows is not run and no wait times out.
    std::ostringstream o, e;
    // The expect would fail if it ran, since the host is windowed at this point, so a result of 0
    // proves it was skipped.
    EXPECT_EQ(f.host.runScriptText("window close\nexpect state window.fullscreen true\n", o, e), 0) << e.str();
    EXPECT_TRUE(f.host.quitRequested());
    Log::setEcho(true);
}

TEST(HostWindow, AWindowClosedDuringAWaitEndsTheRunCleanly) {
    Log::setEcho(false);
    Letterboxed f;
    // Closed before the script starts, so the first wait begins with the close already requested.
    // The object it names never appears, and only the close can end that wait early without an
    // error.
    f.host.closeWindow();
    std::ostringstream out, err;
    EXPECT_EQ(f.host.runScriptText("wait-for object nothingOfThatName 30\nwait 1\n", out, err), 0) << err.str();
    EXPECT_TRUE(f.host.quitRequested());
    // Neither wait can have run its full length of 30 or 1 if the clock is still below 1.
    EXPECT_LT(f.host.time(), 1) << "the run stopped at once";
    Log::setEcho(true);
}

TEST(HostOptionsHelp, HelpAndVersionPrintAndExitWithoutOpeningAnything) {
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> printed;
    };
    // An empty printed list marks the case that must fail: --bogus is an error even though --help
    // follows it.
    for (const Case& c :
         {Case{{"m", "--help"},
               {"--windowed", "--screen WxH", "--lang CODE", "--data-dir DIR", "--level N", "--explore-map",
                "--headless", "--script FILE|-", "--fps N", "--seed N", "--help", "--version", "F11",
                "Alt+Enter", "Space or Enter"}},
          Case{{"m", "-h"}, {"usage: mundora"}},
          Case{{"m", "--headless", "--version"}, {"mundora " + std::string(MUNDORA_VERSION)}},
          Case{{"m", "--bogus", "--help"}, {}}}) {
        SCOPED_TRACE(c.args[1]);
        Host host(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_FALSE(host.ok()) << "no window, no SDL";
        std::ostringstream captured;
        // Swapped in after the constructor has returned, so the text looked for must come from
        // run(). Both streams must get their own buffers back before captured is destroyed, or
        // they would be left pointing at a dead one.
        auto* old = std::cout.rdbuf(captured.rdbuf());
        auto* oldErr = std::cerr.rdbuf(captured.rdbuf());
        const int code = host.run(nullptr);
        std::cout.rdbuf(old);
        std::cerr.rdbuf(oldErr);
        EXPECT_EQ(code, c.printed.empty() ? 2 : 0) << "a bad option still is one";
        for (const std::string& p : c.printed) EXPECT_NE(captured.str().find(p), std::string::npos) << p;
    }
    EXPECT_NE(std::string(HostOptions::usage()).find("--help"), std::string::npos);
}

}  // namespace
