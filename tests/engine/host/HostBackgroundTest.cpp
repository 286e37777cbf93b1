// The frame loop in the background, the --level option, and a run that the game itself ends.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Runs one fade through three spans of time: 0.5 s in front, 3 s in the background and 0.5 s in
// front again. Two counters tell apart what hangs on the display tree from what hangs on the
// runtime, since just the first must stop.
TEST(HostBackground, NothingOnTheDisplayTreeAdvancesWhileTheApplicationIsAway) {
    Log::setEcho(false);
    Host host(HostOptions{.screenWidth = 200, .screenHeight = 100, .headless = true, .nullRenderer = true});
    // Its token ties the listeners to this scope. It is declared after the host and so ends first,
    // which matters because the callbacks count into locals of this test.
    Lifetime test;
    auto root = std::make_shared<Sprite>();
    auto fading = std::make_shared<Quad>(10, 10);
    root->addChild(fading);
    int frames = 0;
    root->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; }, test.token());
    host.setRoot(root);
    host.stage().clock().tween(*fading, 2, {.alpha = 0.0f});
    int timerTicks = 0;
    host.runtime().addFrameTask([&] { ++timerTicks; }, test.token());

    host.advanceTime(0.5);
    // A quarter of the two-second fade has passed here, so alpha is somewhere below 1. The exact
    // value is kept so that any movement while away would show.
    const float alpha = fading->alpha();
    const int framesBefore = frames;
    EXPECT_GT(framesBefore, 0);
    EXPECT_LT(alpha, 1.0f);

    host.background();
    // Taken after background() has returned, so that only ticks from the time away can satisfy the
    // check below.
    const int tasksBefore = timerTicks;
    // Three seconds is longer than the 1.5 s the fade has left. A stage clock that kept running
    // would have brought alpha down to 0.
    host.advanceTime(3);
    EXPECT_FLOAT_EQ(fading->alpha(), alpha) << "a stage-clock fade waits";
    EXPECT_EQ(frames, framesBefore) << "no per-frame notification";
    EXPECT_GT(timerTicks, tasksBefore) << "the runtime's own work goes on (loading, sound ends)";
    EXPECT_NEAR(host.time(), 3.5, 1e-6) << "the host's time still runs";

    host.foreground();
    host.advanceTime(0.5);
    EXPECT_LT(fading->alpha(), alpha) << "and goes on from where it stopped";
    // The fade has seen 0.5 + 0.5 = 1 s of its 2 s, hence half the alpha. Counting the 3 s away,
    // or catching up on them, would give 0.
    EXPECT_NEAR(fading->alpha(), 0.5f, 0.02f);
    EXPECT_GT(frames, framesBefore);
    // The echo setting is static and outlives this host, so it is put back for the tests that run
    // after this one.
    Log::setEcho(true);
}

TEST(HostLevelOption, TakesALevelIndex) {
    struct Case {
        std::vector<const char*> args;
        std::optional<int> level;  // none: refused
    };
    // "3x" starts with a digit but is refused, so the whole word has to be a number. The last case
    // ends with the option itself and has no value to read.
    for (const Case& c :
         {Case{{"m", "--level", "0"}, 0}, Case{{"m", "--headless", "--level", "12"}, 12},
          Case{{"m", "--level", "-1"}, std::nullopt}, Case{{"m", "--level", "two"}, std::nullopt},
          Case{{"m", "--level", "3x"}, std::nullopt}, Case{{"m", "--level"}, std::nullopt}}) {
        std::string error;
        auto o = HostOptions::parse(static_cast<int>(c.args.size()), c.args.data(), error);
        // Stops the test on a mismatch, so that the branch below compares two levels or looks at
        // the error of a real refusal.
        ASSERT_EQ(o.has_value(), c.level.has_value()) << c.args.back() << ": " << error;
        if (o)
            EXPECT_EQ(o->level, c.level);
        else
            EXPECT_NE(error.find("--level"), std::string::npos) << error;
    }
    std::string error;
    const char* none[] = {"m", "--headless"};
    // With no option the level is empty, which keeps "not asked for" apart from level 0, a valid
    // index.
    EXPECT_FALSE(HostOptions::parse(2, none, error)->level.has_value());
    EXPECT_NE(std::string(HostOptions::usage()).find("--level N"), std::string::npos);
}

TEST(HostMinigameOption, TakesAMinigameNameButNeverWithALevel) {
    struct Case {
        std::vector<const char*> args;
        std::optional<std::string> minigame;  // none: refused
    };
    // Either case of first letter is taken, while an empty name, a path, a space and a 40-letter
    // name are refused. In the last case both options are good on their own and just the pair is
    // refused, with an error that still names --minigame.
    for (const Case& c :
         {Case{{"m", "--minigame", "Baseball"}, "Baseball"},
          Case{{"m", "--headless", "--minigame", "savanna"}, "savanna"},
          Case{{"m", "--minigame", ""}, std::nullopt}, Case{{"m", "--minigame", "../Baseball"}, std::nullopt},
          Case{{"m", "--minigame", "Base ball"}, std::nullopt},
          Case{{"m", "--minigame", "AVeryLongNameThatNoMinigameWouldEverHave"}, std::nullopt},
          Case{{"m", "--minigame"}, std::nullopt},
          Case{{"m", "--level", "0", "--minigame", "Baseball"}, std::nullopt}}) {
        std::string error;
        auto o = HostOptions::parse(static_cast<int>(c.args.size()), c.args.data(), error);
        ASSERT_EQ(o.has_value(), c.minigame.has_value()) << c.args.back() << ": " << error;
        if (o)
            EXPECT_EQ(o->minigame, c.minigame);
        else
            EXPECT_NE(error.find("--minigame"), std::string::npos) << error;
    }
    EXPECT_NE(std::string(HostOptions::usage()).find("--minigame NAME"), std::string::npos);
}

TEST(HostScriptEnd, AScriptStopsWhenTheGameEndsTheRun) {
    Log::setEcho(false);
    Host host(HostOptions{.screenWidth = 100, .screenHeight = 100, .headless = true, .nullRenderer = true});
    Lifetime test;
    auto root = std::make_shared<Sprite>();
    host.setRoot(root);
    // The quit falls at 0.5 s, in the middle of the script's "wait 1", so the runner has to notice
    // it inside a command that is still advancing time.
    host.stage().clock().delayCall([&host] { host.requestQuit(); }, 0.5, test.token());
    std::ostringstream out, err;
    // A plain quit request counts as success. The "dump state" line would print to out, so empty
    // output shows that it was not reached.
    EXPECT_EQ(host.runScriptText("wait 1\ndump state\n", out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "") << "nothing after the end of the run";
    Log::setEcho(true);
}

}  // namespace
