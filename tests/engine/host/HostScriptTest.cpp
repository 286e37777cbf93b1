/*
 * Drives a host with text scripts and direct calls, and checks the exit codes, messages, virtual
 * time, input events and state that come of it. Most tests share a fixture that builds a small
 * two-screen game on a new headless host, and its run() hands over a script and keeps what was
 * printed. The screens ask to be left by sending an event up to the navigator, which changes
 * screen during a frame, so time has to advance before a switch can be seen. The tests at the end
 * build hosts of their own for seeds, options, script files and a scaled stage.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/core/Log.h"
#include "engine/core/Rng.h"
#include "engine/display/NativeLayer.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/host/ScriptRunner.h"
#include "engine/input/KeyboardEvent.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchProcessor.h"
#include "engine/input/WheelEvent.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScreenNavigator.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// A small game of its own: a navigator with two screens, a named button on the first, and a
// state provider, so every command has something to act on.
class MenuScreen : public Screen {
protected:
    // Makes one object for each answer a script can get: a button that can be tapped, a hidden
    // quad that exists but does not count as shown, and a label that is seen but cannot be tapped.
    void initialize() override {
        auto play = std::make_shared<Button>(Texture::fromColor(100, 50, 0x00ff00));
        play->setName("playButton");
        play->setPosition(50, 50);
        play->addEventListener(
            Event::TRIGGERED,
            [this](Event&) {
                // The line that "expect log play pressed" looks for. It is written before the
                // event that leads away from this screen.
                Log::info("play pressed");
                // The true makes the event bubble, which is how it reaches the navigator's event
                // table and listeners set on the navigator itself.
                dispatchEventWith("play", true);
            },
            play->lifetime());
        addChild(play);
        auto hidden = std::make_shared<Quad>(10, 10);
        hidden->setName("hiddenThing");
        hidden->setVisible(false);
        addChild(hidden);
        auto label = std::make_shared<Quad>(10, 10);
        label->setName("label");
        // "expect object label" still passes, as that asks for visibility, while "tap-object
        // label" fails.
        label->setTouchable(false);
        addChild(label);
    }
};

class GameScreen : public Screen {
protected:
    // Sets what "key back" does and plans an object for half a second later. It uses stage(), so
    // it relies on the screen being on the stage by the time it is initialized. The delayed call
    // is tied to the screen's lifetime because it adds a child to the screen.
    void initialize() override {
        backButtonHandler = [this] { dispatchEventWith("leave", true); };
        // Something that shows up later, to wait for.
        stage()->clock().delayCall(
            [this] {
                auto late = std::make_shared<Quad>(20, 20, 0xff0000);
                late->setName("lateThing");
                addChild(late);
                Log::info("late thing shown");
            },
            0.5, lifetime());
    }
};

// Notes the pointer events a native layer is given, as text that is easy to compare. It overrides
// down and up but not moves, so a down, move, up sequence leaves two entries.
struct Recorder : NativeLayer {
    std::vector<std::string> events;
    void onDevicePointerDown(int id, float x, float y) override {
        // int() cuts the fraction off instead of rounding: 1135.83 is noted as 1135.
        events.push_back("down " + std::to_string(id) + " " + std::to_string(int(x)) + " " +
                         std::to_string(int(y)));
    }
    void onDevicePointerUp(int id, float, float) override { events.push_back("up " + std::to_string(id)); }
};

// Gives each test its own host, navigator and score, already showing the menu screen. Tests change
// these freely, as nothing but the log is shared between them.
class HostScript : public ::testing::Test {
protected:
    // The order matters: the host has to exist before it gets a root, and both screens are
    // registered before one is shown. A fatal failure in here keeps the test body from running on
    // a host that is not usable.
    void SetUp() override {
        Log::setEcho(false);
        // "expect log" searches the lines written so far, so lines left by an earlier test could
        // satisfy it by mistake.
        Log::clear();
        host = std::make_unique<Host>(HostOptions{.screenWidth = 400, .screenHeight = 300, .headless = true});
        ASSERT_TRUE(host->ok()) << host->error();
        // The same size as the screen, so stage units and device pixels are equal in these tests.
        host->setStageSize(400, 300);
        nav = std::make_shared<ScreenNavigator>();
        // The event table sends "play" to the game screen, and the entry below sends "leave" back
        // to the menu. Without it the button would log its line and stay where it is.
        nav->addScreen("menu", {.factory = [] { return std::make_shared<MenuScreen>(); },
                                .events = {{"play", std::string("game")}}});
        nav->addScreen("game", {.factory = [] { return std::make_shared<GameScreen>(); },
                                .events = {{"leave", std::string("menu")}}});
        host->setRoot(nav);
        nav->showScreen("menu");
        host->advanceFrame();  // the switch happens at the frame's safe point
        // The function runs whenever the state is asked for, so scripts see the present score. The
        // list is there for paths that go through an index.
        host->addStateProvider("score", [this] {
            return nlohmann::json{{"value", score}, {"list", {1, 2, 3}}};
        });
    }
    void TearDown() override { Log::setEcho(true); }
    // Empties both streams first, so the checks after a call see the output of that script alone,
    // even when a test runs several.
    int run(const std::string& script) {
        out.str("");
        err.str("");
        return host->runScriptText(script, out, err);
    }
    std::unique_ptr<Host> host;
    std::shared_ptr<ScreenNavigator> nav;
    // The value several scripts expect to read, and the start from which the wait-for tests count.
    int score = 7;
    std::ostringstream out, err;
};
}  // namespace

TEST_F(HostScript, TapObjectWaitsAndExpectsWalkThroughScreens) {
    // "expect screen menu" comes straight after "key back", so that command must itself run the
    // frame in which the switch happens. List positions count from zero, dotted or in brackets:
    // list.2 is 3 and list[0] is 1. The line after "quit" would fail if it ran, so the 0 also
    // proves that quitting ends the script.
    EXPECT_EQ(run("# a comment\n"
                  "\v\n"  // white space of other kinds is a blank line too
                  " \f \t\n"
                  "expect screen menu\n"
                  "expect object playButton\n"
                  "expect object label\n"
                  "tap-object playButton\n"
                  "expect log play pressed\n"
                  "wait-for screen game 1\n"
                  "wait-for object lateThing\n"
                  "expect log late thing shown\n"
                  "key back\n"
                  "expect screen menu\n"
                  "expect state score.value 7\n"
                  "expect state score.list.2 3\n"
                  "expect state score.list[0] 1\n"
                  "expect state screen \"menu\"\n"
                  "quit\n"
                  "expect screen nowhere\n"),
              0)
        << err.str();
    EXPECT_TRUE(host->quitRequested());
}

// FAILED is for a well-formed command whose condition does not hold, BAD_COMMAND for one that
// cannot be understood. Each case checks the code, a telling part of the message and the place it
// names.
TEST_F(HostScript, FailuresAndBadCommandsGiveNonZeroWithAMessage) {
    struct Case {
        const char* script;
        int code;
        const char* message;
    };
    for (const Case& c :
         {Case{"expect screen game\n", ScriptRunner::FAILED, "the screen is 'menu'"},
          Case{"expect object hiddenThing\n", ScriptRunner::FAILED, "exists but is hidden"},
          Case{"expect object nothing\n", ScriptRunner::FAILED, "no such object"},
          Case{"tap-object hiddenThing\n", ScriptRunner::FAILED, "no visible, touchable object"},
          Case{"tap-object label\n", ScriptRunner::FAILED, "no visible, touchable object"},
          Case{"wait-for screen game 0.5\n", ScriptRunner::FAILED, "timed out"},
          Case{"wait-for log never said 0.2\n", ScriptRunner::FAILED, "timed out"},
          Case{"expect log never said\n", ScriptRunner::FAILED, "no such line"},
          Case{"expect state score.value 8\n", ScriptRunner::FAILED, "expected 8, got 7"},
          Case{"expect state score.missing 1\n", ScriptRunner::FAILED, "no such path"},
          Case{"jump 3\n", ScriptRunner::BAD_COMMAND, "unknown command"},
          Case{"wait soon\n", ScriptRunner::BAD_COMMAND, "wait S"},
          Case{"tap 10\n", ScriptRunner::BAD_COMMAND, "tap X Y"},
          Case{"frames -1\n", ScriptRunner::BAD_COMMAND, "frames N"},
          Case{"key home\n", ScriptRunner::BAD_COMMAND, "key back"},
          Case{"dump everything\n", ScriptRunner::BAD_COMMAND, "dump state"},
          Case{"screenshot /nonexistent-dir/a.png\n", ScriptRunner::FAILED, "could not be saved"}}) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(std::string("frames 1\n") + c.script + "frames 1\n"), c.code);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("script:2:"), std::string::npos) << err.str();
    }
}

TEST_F(HostScript, WaitForStateAdvancesUntilThePathHoldsTheValue) {
    // The score rises once a frame from 7.
    Lifetime rising;
    // Makes the score a frame counter, so a wait that runs one frame too many or too few is seen
    // in the value.
    host->stage().addEventListener(
        Event::ENTER_FRAME, [this](Event&) { ++score; }, rising.token());
    const long frames = host->frameCount();
    EXPECT_EQ(run("wait-for state score.value 12\nexpect state score.value 12\n"), ScriptRunner::OK)
        << err.str();
    // From 7 to 12 is five rises, one a frame, so the wait has to look after every frame and stop
    // at once.
    EXPECT_EQ(host->frameCount() - frames, 5);
    // Met already: no frame.
    EXPECT_EQ(run("wait-for state score.value 12\n"), ScriptRunner::OK) << err.str();
    EXPECT_EQ(host->frameCount() - frames, 5);
    // A trailing number after the value is the time-out; strings and paths that come later.
    EXPECT_EQ(run("wait-for state score.value 15 1\nwait-for state screen \"menu\" 0.5\n"), ScriptRunner::OK)
        << err.str();
    // The score is past 3 and only rises, so this can end in nothing but the time-out. The message
    // gives the value last seen, while a path that never appears gets a message of its own.
    EXPECT_EQ(run("wait-for state score.value 3 0.2\n"), ScriptRunner::FAILED);
    EXPECT_NE(err.str().find("timed out after 0.2"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("(it is "), std::string::npos) << err.str();
    EXPECT_EQ(run("wait-for state score.nothing 1 0.1\n"), ScriptRunner::FAILED);
    EXPECT_NE(err.str().find("no such path"), std::string::npos) << err.str();
    EXPECT_EQ(run("wait-for state score.value\n"), ScriptRunner::BAD_COMMAND);
    // A time-out outside the allowed range is refused as a bad command before any waiting, even
    // though the rest of the line is fine.
    EXPECT_EQ(run("wait-for state score.value 1 1e300\n"), ScriptRunner::BAD_COMMAND);
}

// The limit is a day, 86400 s. At 60 frames a second that is 5,184,000 frames, so "frames
// 2000000000" is over it as well. Scripts get an error code and the C++ calls throw.
TEST_F(HostScript, SpansOfTimeBeyondADayOrNotFiniteAreBadCommands) {
    // Each would have the host cast a huge number of frames to an int (or loop for ever).
    for (const char* line : {"wait 1e308", "wait 86400.5", "wait inf", "wait nan", "frames 2000000000",
                             "drag 10 10 20 20 1e30", "drag 10 10 20 20 100000", "pinch 100 100 10 50 1e30",
                             "pinch 100 100 10 50 inf", "wait-for screen game 1e300"}) {
        SCOPED_TRACE(line);
        const double before = host->time();
        EXPECT_EQ(run(std::string(line) + "\n"), ScriptRunner::BAD_COMMAND) << err.str();
        EXPECT_NE(err.str().find("bad command"), std::string::npos) << err.str();
        // Compared exactly, since not even one frame may run: the span has to be checked before
        // the command starts.
        EXPECT_EQ(host->time(), before) << "time moved on a refused command";
    }
    // Ordinary spans still work on the same host after all those refusals.
    EXPECT_EQ(run("wait 0.5\nframes 3\n"), ScriptRunner::OK) << err.str();
    // NaN needs its own case because every ordered comparison with it is false, so a test for "too
    // small or too large" lets it through.
    for (double seconds : {1e308, -1.0, 86401.0, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(seconds);
        EXPECT_THROW(host->advanceTime(seconds), std::invalid_argument);
        EXPECT_THROW(host->drag(1, 1, 2, 2, seconds), std::invalid_argument);
        EXPECT_THROW(host->pinch(100, 100, 10, 20, seconds), std::invalid_argument);
    }
}

TEST_F(HostScript, AnExitTheGameAsksForEndsTheScriptWithItsCode) {
    // Stands in for a game that gives up at start-up. It hears the button's bubbling event and
    // asks for the exit through the global runtime, which the checks below show to be this host's.
    nav->addEventListener(
        "play",
        [](Event&) {
            Log::error("Start-up stopped: nothing to play");
            Runtime::instance().requestExit(2);
        },
        nav->lifetime());
    EXPECT_EQ(run("tap-object playButton\nwait-for screen nowhere 5\nexpect screen menu\n"), 2) << err.str();
    EXPECT_NE(err.str().find("script:1: the game stopped with exit code 2"), std::string::npos) << err.str();
    EXPECT_TRUE(host->quitRequested());
    EXPECT_EQ(host->runtime().requestedExit(), 2);
    host->runtime().requestExit(5);
    EXPECT_EQ(host->runtime().requestedExit(), 2) << "the first request wins";
}

TEST_F(HostScript, StateProvidersTiedToAnOwnerGoWithIt) {
    auto level = std::make_shared<Sprite>();
    // Captures a raw pointer on purpose: a shared one would keep the sprite alive and the provider
    // with it. The lifetime passed last is what takes the provider away in time.
    host->addStateProvider(
        "level",
        [raw = level.get()] {
            return nlohmann::json{{"name", raw->name()}};
        },
        level->lifetime());
    // Named after the provider was added, so the check below also shows that the state is read
    // when asked for.
    level->setName("quiz");
    EXPECT_EQ(host->state()["level"]["name"], "quiz");
    level.reset();  // reading the provider now would touch freed memory
    EXPECT_FALSE(host->state().contains("level"));
    // The fixture's provider, added without an owner, is still there.
    EXPECT_EQ(run("expect state score.value 7\n"), 0);
}

TEST_F(HostScript, WaitAndFramesAdvanceVirtualTime) {
    const double time = host->time(), ms = host->runtime().millisecondsSinceStart();
    const long frames = host->frameCount();
    EXPECT_EQ(run("wait 0.5\nframes 30\n"), 0);
    // "wait 0.5" is 30 frames at 60 a second and "frames 30" the same again: 60 frames, 1 s, 1000
    // ms. This time is virtual and does not depend on how fast the test runs.
    EXPECT_NEAR(host->time() - time, 1.0, 1e-9);
    EXPECT_EQ(host->frameCount() - frames, 60);
    EXPECT_NEAR(host->runtime().millisecondsSinceStart() - ms, 1000, 1e-6);
}

TEST_F(HostScript, TouchDragPinchWheelAndTheNativeLayer) {
    auto pad = std::make_shared<Quad>(400, 300);
    pad->setName("pad");
    std::vector<std::string> phases;
    int maxFingers = 0, pinchFrames = 0;
    pad->addEventListener(
        TouchEvent::TOUCH,
        [&](Event& e) {
            auto& te = static_cast<TouchEvent&>(e);
            auto touches = te.getTouches(pad.get());
            // The most fingers seen at once. It reaches 2 in the pinch, as the other commands use
            // a single pointer.
            maxFingers = std::max<int>(maxFingers, static_cast<int>(touches.size()));
            // Counts frames in which both fingers moved, leaving out those where they go down or
            // up.
            if (touches.size() == 2 && te.getTouches(pad.get(), TouchPhase::Moved).size() == 2) ++pinchFrames;
            if (touches.size() == 1) phases.push_back(std::to_string(static_cast<int>(touches[0].phase)));
        },
        pad->lifetime());
    // Takes the menu away, so that the pad covering the whole stage is what the touches hit.
    nav->clearScreen();
    host->stage().addChild(pad);
    auto native = std::make_shared<Recorder>();
    host->stage().addNativeLayer(native);
    float wheelDelta = 0;
    host->stage().addEventListener(
        WheelEvent::WHEEL, [&](Event& e) { wheelDelta = static_cast<WheelEvent&>(e).delta(); },
        host->stage().lifetime());

    EXPECT_EQ(run("touch-down 3 10 10\ntouch-move 3 20 10\ntouch-up 3 20 10\n"
                  "drag 10 10 100 100 0.1\n"
                  "pinch 200 150 50 150 0.2\n"
                  "wheel 100 100 -2\n"),
              0)
        << err.str();
    // The phases of the first three commands in order: 0 for touch-down, 1 for touch-move and 3
    // for touch-up. The drag that follows adds more entries, which are not checked.
    EXPECT_EQ(phases[0], "0");
    EXPECT_EQ(phases[1], "1");
    EXPECT_EQ(phases[2], "3");
    EXPECT_EQ(maxFingers, 2);
    // 0.2 s at 60 frames a second is 12 steps, each moving both fingers.
    EXPECT_EQ(pinchFrames, 12);
    EXPECT_EQ(wheelDelta, -2);
    ASSERT_GE(native->events.size(), 2u);
    EXPECT_EQ(native->events[0], "down 3 10 10");  // device pixels (the stage is 1:1 here)
    // The move in between left no entry, because the recorder does not listen for moves.
    EXPECT_EQ(native->events[1], "up 3");
}

// Two quads split the stage at x = 200. Each notes its letter with the phase of its touch, or "-"
// when it is told that the touch is no longer on it.
TEST_F(HostScript, TheMouseWithNoButtonDownHoversAndLeavingTheWindowEndsIt) {
    auto left = std::make_shared<Quad>(200, 300);
    auto right = std::make_shared<Quad>(200, 300);
    right->setX(200);
    std::vector<std::string> seen;
    for (auto* q : {left.get(), right.get()}) {
        q->addEventListener(
            TouchEvent::TOUCH,
            [&seen, q, l = left.get()](Event& e) {
                auto t = static_cast<TouchEvent&>(e).getTouch(q);
                seen.push_back(std::string(q == l ? "L" : "R") +
                               (t ? std::to_string(static_cast<int>(t->phase)) : "-"));
            },
            q->lifetime());
    }
    nav->clearScreen();
    host->stage().addChild(left);
    host->stage().addChild(right);
    // Goes through SDL's own queue, not the host's calls, so the handling of real window events is
    // tested. The host picks an event up in the next advanceFrame().
    auto motion = [](int x, int y, Uint32 buttons) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = 0;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = buttons;
        SDL_PushEvent(&e);
    };
    motion(50, 50, 0);
    host->advanceFrame();
    motion(300, 50, 0);
    host->advanceFrame();
    motion(310, 60, SDL_BUTTON_LMASK);  // a button down with no press seen: neither a hover nor a drag
    host->advanceFrame();
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&leave);
    host->advanceFrame();
    const std::string hover = std::to_string(static_cast<int>(TouchPhase::Hover));
    // Crossing to x = 300 ends the hover on the left before the right one starts. The last two
    // steps together give a single "R-", with no pressed or moved phase from the button that was
    // held.
    EXPECT_EQ(seen, (std::vector<std::string>{"L" + hover, "L-", "R" + hover, "R-"}));
    EXPECT_FALSE(host->touchProcessor().hover());

    seen.clear();
    host->hover(100, 100);  // the same from the C++ API
    host->advanceFrame();
    host->tap(100, 100);
    // There is no "L-" between the hover and the press: the hover turns into the touch and is not
    // reported as leaving. The tap's events are here without another advanceFrame(), so tap() runs
    // its own frames.
    EXPECT_EQ(seen, (std::vector<std::string>{"L" + hover, "L0", "L3"}));
    EXPECT_FALSE(host->touchProcessor().hover());  // the press ended it
}

TEST_F(HostScript, NumbersReadFromTheStateAndWaitingForAStateValue) {
    // A target that moves, reported by the state; a counter that the stage clock raises later.
    Lifetime test;
    auto pad = std::make_shared<Quad>(400, 300);
    std::vector<Point> taps;
    pad->addEventListener(
        TouchEvent::TOUCH,
        [&](Event& e) {
            // Looks at the end of a touch alone, so each tap gives one point.
            if (auto t = static_cast<TouchEvent&>(e).getTouch(pad.get(), TouchPhase::Ended))
                taps.push_back({t->globalX, t->globalY});
        },
        test.token());
    nav->clearScreen();
    host->stage().addChild(pad);
    Point target{120, 80};
    int ready = 0;
    host->addStateProvider("game", [&] {
        return nlohmann::json{
            {"target", {{"x", target.x}, {"y", target.y}}}, {"ready", ready}, {"name", "x"}};
    });
    // Raises the counter half a second later, well inside the one-second time-out of the script's
    // first wait.
    host->stage().clock().delayCall([&] { ready = 2; }, 0.5, test.token());

    // The offsets are added to the number read: 120 + 30 = 150 and 80 - 20.5 = 59.5. A text value
    // matches with or without quotes, and a time-out of 0 passes because the value already holds.
    EXPECT_EQ(run("tap $game.target.x $game.target.y\n"
                  "tap $game.target.x+30 $game.target.y-20.5\n"
                  "wait-for state game.ready 2 1\n"
                  "wait-for state game.name \"x\"\n"
                  "wait-for state game.name x 0\n"),
              0)
        << err.str();
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0], (Point{120, 80}));
    EXPECT_EQ(taps[1], (Point{150, 59.5f}));
    // The first wait ended when the counter rose and did not use up its whole second.
    EXPECT_NEAR(host->time(), 0.5, 0.05);

    struct Case {
        const char* script;
        int code;
        const char* message;
    };
    // A path with no number behind it depends on the state of the moment and is FAILED. "+a" is
    // wrong whatever the state holds, so it is BAD_COMMAND.
    for (const Case& c :
         {Case{"tap $game.nothing.x 3\n", ScriptRunner::FAILED, "no number at $game.nothing.x"},
          Case{"tap $game.name 3\n", ScriptRunner::FAILED, "no number at $game.name"},
          Case{"tap $game.target.x+a 3\n", ScriptRunner::BAD_COMMAND, "tap X Y"},
          Case{"wait-for state game.ready 3 0.2\n", ScriptRunner::FAILED, "timed out after"},
          Case{"wait-for state game.none 3 0.2\n", ScriptRunner::FAILED, "no such path"},
          Case{"wait-for state game.ready\n", ScriptRunner::BAD_COMMAND, "wait-for state PATH"},
          Case{"wait-for state game.ready 2 1e300\n", ScriptRunner::BAD_COMMAND, "from 0 to 86400"}}) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.code);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(HostScript, AppBackgroundForegroundAndDumps) {
    std::vector<std::string> seen;
    host->runtime().addEventListener(
        Event::DEACTIVATE, [&](Event&) { seen.push_back("off"); }, host->runtime().lifetime());
    host->runtime().addEventListener(
        Event::ACTIVATE, [&](Event&) { seen.push_back("on"); }, host->runtime().lifetime());
    EXPECT_EQ(run("app background\napp foreground\ndump state\ndump tree\n"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"off", "on"}));
    std::string text = out.str();
    // "dump state" puts its JSON on one line and the tree comes after it, so the text up to the
    // first line break is the whole state.
    auto state = nlohmann::json::parse(text.substr(0, text.find('\n')));
    EXPECT_EQ(state["screen"], "menu");
    EXPECT_EQ(state["score"]["value"], 7);
    EXPECT_NE(text.find("engine::Button name=\"playButton\" x=50 y=50"), std::string::npos) << text;
    // Comes from the menu's hidden quad: the tree lists objects that are not shown, and marks
    // them.
    EXPECT_NE(text.find("visible=false"), std::string::npos);
}

TEST_F(HostScript, ScreenshotWritesAPngOfTheScreenSize) {
    std::string path = std::string(MUNDORA_BUILD_DIR) + "/host_script_shot.png";
    // A headless run draws for screenshots, so this also covers drawing without a window.
    EXPECT_EQ(run("frames 2\nscreenshot " + path + "\n"), 0) << err.str();
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 400);
    EXPECT_EQ(s->h, 300);
    SDL_FreeSurface(s);
    // A file left behind could be loaded by a later run that failed to write its own.
    std::remove(path.c_str());
}

TEST(Host, SameSeedAndScriptGiveTheSameRun) {
    Log::setEcho(false);
    // Builds a new host each time and returns one random number per frame. The generator is
    // reached by static calls, so equal runs need each host to seed it afresh.
    auto once = [](std::uint64_t seed) {
        Host host(HostOptions{.screenWidth = 100, .screenHeight = 100, .seed = seed, .headless = true});
        std::vector<double> values;
        auto root = std::make_shared<Sprite>();
        root->addEventListener(
            Event::ENTER_FRAME, [&](Event&) { values.push_back(Rng::random()); }, root->lifetime());
        host.setRoot(root);
        std::ostringstream out, err;
        EXPECT_EQ(host.runScriptText("frames 5\n", out, err), 0);
        return values;
    };
    // Exact equality is right for these doubles, as the same seed must repeat the same sequence.
    // The line after it shows that the seed really has an effect.
    EXPECT_EQ(once(5), once(5));
    EXPECT_NE(once(5), once(6));
    Log::setEcho(true);
}

TEST(Host, CommandLineParsing) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    // The refused cases cover a malformed and a too small screen, a zero rate, a negative seed, a
    // missing value and an unknown option. Each must also leave an error text.
    for (const Case& c :
         {Case{{"m", "--headless", "--screen", "1136x640", "--fps", "30", "--seed", "9"}, true},
          Case{{"m", "--windowed", "--lang", "zh-CN", "--data-dir", "/tmp/x", "--script", "-"}, true},
          Case{{"m", "--screen", "big"}, false}, Case{{"m", "--screen", "10x10"}, false},
          Case{{"m", "--fps", "0"}, false}, Case{{"m", "--seed", "-1"}, false},
          Case{{"m", "--script"}, false}, Case{{"m", "--bogus"}, false}}) {
        std::string error;
        auto o = HostOptions::parse(static_cast<int>(c.args.size()), c.args.data(), error);
        EXPECT_EQ(o.has_value(), c.ok) << c.args[1] << " " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    std::string error;
    const char* args[] = {"m", "--headless", "--screen", "1136x640", "--fps", "30", "--seed", "9"};
    auto o = HostOptions::parse(8, args, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->screenWidth, 1136);
    EXPECT_EQ(o->fps, 30);
    EXPECT_EQ(o->seed, 9u);
    Host withDirs(HostOptions{.dataDir = "/tmp/mundora-data", .nullRenderer = true, .appDir = "/tmp/app"});
    // Both folders were given without a final slash and come back with one, so a file name can be
    // appended directly.
    EXPECT_EQ(withDirs.runtime().appDir(), "/tmp/app/");
    EXPECT_EQ(withDirs.runtime().dataDir(), "/tmp/mundora-data/");
    const char* bad[] = {"m", "--bogus"};
    // Bad arguments do not make the constructor throw. The host is built all the same, and run()
    // reports the problem as exit code 2.
    Host host(2, bad);
    EXPECT_EQ(host.run(nullptr), 2);
}

TEST(Host, AScriptThatCannotBeReadIsExitCodeTwo) {
    Log::setEcho(false);
    // The process id keeps test programs running at the same time out of each other's folder. It
    // is cleared first in case an earlier process with the same id left one.
    const fs::path dir = fs::temp_directory_path() / ("mundora-scripts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // On Linux a directory can be opened like a file and fails only when read, so checking the
    // open alone would take it for an empty script.
    fs::create_directories(dir / "a directory");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before a
    // host reads it.
    std::ofstream(dir / "fine.txt") << "frames 2\n";
    struct Case {
        std::string path;
        int code;
    };
    for (const Case& c : {Case{(dir / "a directory").string(), 2}, Case{(dir / "no such file").string(), 2},
                          Case{(dir / "fine.txt").string(), 0}}) {
        SCOPED_TRACE(c.path);
        const char* args[] = {"m", "--headless", "--script", c.path.c_str()};
        Host host(4, args);
        ASSERT_TRUE(host.ok()) << host.error();
        ::testing::internal::CaptureStderr();
        // The capture is closed right after the run, before any check, so that failure messages
        // are not swallowed by it.
        const int code = host.run(nullptr);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << err;
        if (c.code == 2) {
            EXPECT_NE(err.find("cannot read script " + c.path), std::string::npos) << err;
        } else {
            // The two frames show that the script was really run, as an exit code of 0 alone would
            // not.
            EXPECT_EQ(host.frameCount(), 2);
        }
    }
    fs::remove_all(dir);
    Log::setEcho(true);
}

TEST(Host, NonIntegerStageWidthMapsTouchesToDevicePixels) {
    Log::setEcho(false);
    // 1136x640 shown as a stage 768 high: 1363.2 units wide.
    Host host(HostOptions{.screenWidth = 1136, .screenHeight = 640, .headless = true});
    // Worked out as 768 x 1136 / 640 and not rounded, because a width of 1363 would no longer
    // match the screen's shape.
    host.setStageSize(768.0f * 1136 / 640, 768);
    EXPECT_FLOAT_EQ(host.stage().stageWidth(), 1363.2f);
    EXPECT_NEAR(host.stage().contentScaleFactor(), 640.0f / 768, 1e-6);
    auto target = std::make_shared<Quad>(100, 100);
    // Reaches from 1263.2 to 1363.2 across and from 668 to 768 down.
    target->setPosition(1263.2f, 668);  // the bottom-right corner of the stage
    bool touched = false;
    target->addEventListener(
        TouchEvent::TOUCH, [&](Event&) { touched = true; }, target->lifetime());
    auto native = std::make_shared<Recorder>();
    host.stage().addNativeLayer(native);
    host.setRoot(target);
    host.tap(1363.0f, 767.0f);
    EXPECT_TRUE(touched);
    ASSERT_FALSE(native->events.empty());
    // The scale is 640 / 768, so 1363 becomes 1135.83 and 767 becomes 639.17. The recorder cuts
    // these to 1135 and 639, the last pixel of the screen each way.
    EXPECT_EQ(native->events[0], "down 0 1135 639");
    Point device = host.stage().stageToDevice({1363.2f, 768});
    EXPECT_NEAR(device.x, 1136, 1e-3);
    // Going to device pixels and back gives the same stage point, so the two conversions use the
    // same scale.
    EXPECT_NEAR(host.stage().deviceToStage(device).x, 1363.2f, 1e-3);
    Log::setEcho(true);
}
