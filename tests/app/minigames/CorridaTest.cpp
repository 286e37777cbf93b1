// Corrida by its rules, played through the real game opened by `--minigame Corrida`: the stroke that
// counts, the throw's speed, a flight that gives the same distance at any frame rate, the view that
// never sinks below the ground, pauses in mid-flight, the rating words and the scripts of a slow and
// a fast stroke.
#include "MinigameFixture.h"

#include "app/minigames/corrida/AutoTilingBackground.h"
#include "app/minigames/corrida/Camera.h"
#include "app/minigames/corrida/CorridaDistance.h"
#include "app/minigames/corrida/MiniGameCorrida.h"

#include "framework/display/SkeletonClip.h"

#include "engine/display/Image.h"
#include "engine/text/TextField.h"

#include <cstdint>
#include <limits>
#include <string>

using app::MiniGameCorrida;

namespace {

// Drives the real game through the headless host and reads the result both from the game's objects
// and from its JSON state. Tests that throw open Corrida, wait until it listens, then call
// throwMascot() or feed touches frame by frame and poll landed(). The script tests only boot the
// game and leave the waiting to the script. The rules test needs no host, since it calls static
// functions alone.
class CorridaTest : public MinigameFixture {
protected:
    // Looked up again on each call, because booting again replaces the screen and its game. Null
    // while no minigame screen is current or when it holds another minigame.
    MiniGameCorrida* corrida() const {
        return minigameScreen() ? dynamic_cast<MiniGameCorrida*>(minigameScreen()->minigame()) : nullptr;
    }
    // Hides the inherited game(), which gives the application's Game. It dereferences without a
    // check, so corrida() must be non-null first.
    MiniGameCorrida& game() const { return *corrida(); }
    // The null assertion comes before the wait because the polled lambda dereferences game(). The
    // 3 s must outlast the screen's fade-in, after which the game starts.
    void openAndStart(int width = 1024, int height = 768, const std::string& lang = "en") {
        openMinigame("Corrida", width, height, lang);
        ASSERT_NE(corrida(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return game().listening(); }, 3));
    }
    // The limit is in simulated seconds. waitUntil() checks before advancing, so a mascot already
    // down costs no frame.
    bool land(double seconds = 60) {
        return waitUntil([&] { return game().landed(); }, seconds);
    }
};

}  // namespace

TEST(CorridaRules, RatingsStrokeSpeedsAndTheCameraHalving) {
    struct Rating {
        double x;
        const char* key;
    };
    // The values sit on both sides of each threshold, and a threshold belongs to the higher word:
    // 7499.9 is still NOT_BAD, 7500 is GOOD.
    for (const Rating r :
         {Rating{800, "NOT_BAD"}, Rating{7499.9, "NOT_BAD"}, Rating{7500, "GOOD"}, Rating{14999, "GOOD"},
          Rating{15000, "SUPER"}, Rating{19999, "SUPER"}, Rating{20000, "GREAT"}, Rating{1e9, "GREAT"}}) {
        EXPECT_STREQ(MiniGameCorrida::ratingFor(r.x), r.key) << r.x;
    }
    // 600 units in 600 ms make 1.0, so the speed is in units per millisecond.
    EXPECT_DOUBLE_EQ(MiniGameCorrida::strokeSpeed(100, 700, 1000, 1600), 1.0);
    // A stroke within one millisecond still has a speed, and the flight lands.
    EXPECT_DOUBLE_EQ(MiniGameCorrida::strokeSpeed(100, 105, 2000, 2000), 5.0);
    // An end time before the start counts as one millisecond too: 5 / 1 = 5, where the raw -10 ms
    // would give -0.5.
    EXPECT_DOUBLE_EQ(MiniGameCorrida::strokeSpeed(100, 105, 2000, 1990), 5.0);
    // Arithmetic halving of the truncated sum.
    EXPECT_EQ(app::Camera::halfWay(0, 512, 800), -144);
    // The shift rounds towards minus infinity: -3 becomes -2, where a division by two would give
    // -1.
    EXPECT_EQ(app::Camera::halfWay(0, 0, 3), -2);
    // Truncation comes before the shift: -2.9 becomes -2, then -1. Rounding down first would give
    // -3, then -2.
    EXPECT_EQ(app::Camera::halfWay(0, 0, 2.9), -1);
    EXPECT_EQ(app::Camera::halfWay(5, 0, 0), 2);
    // An infinite sum counts as 0, while the finite but too large sum below is clamped to the
    // largest 32-bit value before it is halved.
    EXPECT_EQ(app::Camera::halfWay(0, 0, std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(app::Camera::halfWay(0, 0, -1e300), std::numeric_limits<std::int32_t>::max() >> 1);
}

TEST_F(CorridaTest, TheFieldAsItStands) {
    openAndStart();
    MiniGameCorrida& c = game();
    EXPECT_EQ(c.theme(), "corrida");
    EXPECT_FLOAT_EQ(c.bull()->x(), MiniGameCorrida::BULL_X);
    EXPECT_FLOAT_EQ(c.bull()->y(), MiniGameCorrida::BULL_Y);
    EXPECT_FLOAT_EQ(c.mascot()->x(), 800);
    EXPECT_FLOAT_EQ(c.mascot()->y(), 600);
    EXPECT_FLOAT_EQ(c.distance()->alpha(), 0);
    EXPECT_EQ(c.distance()->text(), "Distance : 0m");
    EXPECT_NE(host->findAnyObject("bull"), nullptr);
    const nlohmann::json m = minigameState();
    EXPECT_EQ(m["bull"]["x"], 100);
    EXPECT_EQ(m["mascot"]["x"], 800);
    // Speed and rating are null rather than 0 or empty until there is a throw to describe.
    EXPECT_TRUE(m["speed"].is_null());
    EXPECT_TRUE(m["rating"].is_null());
    EXPECT_EQ(m["distance"], 0);
}

// The flight runs in fixed steps: one throw lands at the same point, after the same steps, at 30, 60
// and 144 frames a second.
TEST_F(CorridaTest, OneThrowGivesTheSameDistanceAtEveryFrameRate) {
    for (const double stroke : {0.8, 2.5}) {
        std::optional<float> landedAt;
        std::optional<int> stepsTaken;
        for (const int fps : {30, 60, 144}) {
            SCOPED_TRACE(std::to_string(fps) + " fps, stroke " + std::to_string(stroke));
            // Must precede openAndStart(), since options() reads the rate when the host boots.
            setFps(fps);
            openAndStart();
            game().throwMascot(stroke);
            EXPECT_EQ(phase(), MiniGameCorrida::PHASE_FLYING);
            ASSERT_TRUE(land());
            if (!landedAt) {
                landedAt = game().mascot()->x();
                stepsTaken = game().steps();
                // Keeps the comparison from passing on a throw that goes nowhere: a stroke of 2.5
                // must land beyond 925.
                EXPECT_GT(*landedAt, 800 + 50 * stroke);
            }
            // Exact equality is intended: the same steps do the same float arithmetic, so no
            // tolerance is needed.
            EXPECT_EQ(game().mascot()->x(), *landedAt);
            EXPECT_EQ(game().steps(), *stepsTaken);
            // Truncated twice: a landing at 1234.7 gives 1234, then 123.4, shown as 123.
            EXPECT_EQ(minigameState()["distance"], static_cast<int>(static_cast<int>(*landedAt) * 0.1));
        }
    }
}

TEST_F(CorridaTest, AVerySlowThrowLandsAtOnceNearTheStartRatedNotBad) {
    openAndStart();
    game().throwMascot(0.001);
    ASSERT_TRUE(waitUntil([&] { return game().landed(); }, 0.2));
    EXPECT_LE(game().steps(), 2);
    EXPECT_NEAR(game().mascot()->x(), 800, 1);
    // The landing height is one unit above the 600 at which the mascot stands before the throw.
    EXPECT_FLOAT_EQ(game().mascot()->y(), 599);
    EXPECT_EQ(game().rating(), "NOT_BAD");
    EXPECT_FALSE(game().shadow()->visible());
    // The word grows, then the game ends; never a defeat.
    ASSERT_TRUE(waitForPhase(app::AMinigame::PHASE_ENDING, 5));
    ASSERT_NE(game().resultWord(), nullptr);
    // rating() holds the key NOT_BAD, while the word on screen is its text in the chosen language.
    EXPECT_EQ(game().resultWord()->text(), "Not bad!");
    EXPECT_FLOAT_EQ(game().resultWord()->scaleX(), 1);
    EXPECT_EQ(minigameState()["defeat"], false);
}

TEST_F(CorridaTest, AStrokeToTheLeftThrowsNowhere) {
    openAndStart();
    game().throwMascot(-3);
    // A negative stroke is raised to 0 but still counts as a throw, so the flight lands and the
    // game can end.
    EXPECT_EQ(*game().throwSpeed(), 0);
    ASSERT_TRUE(land(1));
    EXPECT_NEAR(game().mascot()->x(), 800, 1);
}

TEST_F(CorridaTest, TheViewFollowsButNeverSinksBelowTheGroundAndTheCounterStaysOnTop) {
    openAndStart(480, 320);
    MiniGameCorrida& c = game();
    c.throwMascot(3);
    float highest = 0;
    // The bound on steps ends the loop if the mascot never lands; the assertion after it then
    // reports that.
    while (!c.landed() && c.steps() < 5000) {
        host->advanceFrame();
        EXPECT_GE(c.y(), 0);
        // The counter moves against the view's offset: with the view at y 200 it sits at
        // DISTANCE_Y - 200, so its place on screen is constant.
        EXPECT_FLOAT_EQ(c.distance()->y() + c.y(), MiniGameCorrida::DISTANCE_Y);
        // The tiles cover the view.
        const auto* bg = c.background();
        // Adding the view's offset gives screen positions. Three tile widths must span from the
        // left edge to the right one, and the row above must reach the top.
        EXPECT_LE(bg->x() + c.x(), 0);
        EXPECT_GE(bg->x() + c.x() + 3 * bg->tileWidth(), static_cast<float>(app::GameContext::stage().width));
        EXPECT_LE(bg->y() - bg->tileHeight() + c.y(), 0);
        highest = std::max(highest, c.y());
    }
    ASSERT_TRUE(c.landed());
    // Shows that the view really climbed and scrolled; a still view would meet the checks in the
    // loop trivially.
    EXPECT_GT(highest, 200);
    EXPECT_LT(c.x(), -1000);
}

TEST_F(CorridaTest, PausingInMidFlightHoldsTheMascotAndResumingGoesOn) {
    openAndStart();
    MiniGameCorrida& c = game();
    c.throwMascot(2);
    host->advanceFrames(20);
    c.pause();
    const float x = c.mascot()->x();
    const int steps = c.steps();
    host->advanceFrames(60);
    EXPECT_EQ(c.mascot()->x(), x);
    EXPECT_EQ(c.steps(), steps);
    c.resume();
    ASSERT_TRUE(land());
    EXPECT_GT(c.mascot()->x(), x);
}

TEST_F(CorridaTest, OnlyTheLastRightwardRunOfTheFingerCounts) {
    openAndStart();
    MiniGameCorrida& c = game();
    const float y = MiniGameCorrida::BULL_Y + 40;
    host->touchDown(0, 100, y);
    host->advanceFrame();
    EXPECT_FLOAT_EQ(c.bull()->pivotX(), c.bull()->width() / 2);
    // A quick run right, back left, still; then a slow run to the mascot.
    for (float x = 100; x <= 400; x += 100) {
        host->touchMove(0, x, y);
        host->advanceFrame();
    }
    host->touchMove(0, 200, y);
    host->advanceFrame();
    // A second move to the same x makes the finger stand still for a frame, and the measured run
    // starts there.
    host->touchMove(0, 200, y);
    host->advanceFrame();
    float x = 200;
    int frames = 0;
    // The throw comes when the bull reaches the mascot, with the finger still down; the release
    // follows only afterwards.
    while (!c.thrown() && frames < 1000) {
        x += 5;
        host->touchMove(0, x, y);
        host->advanceFrame();
        ++frames;
    }
    host->touchUp(0, x, y);
    ASSERT_TRUE(c.thrown());
    // 5 units a frame of 1000/60 ms from the last still point.
    const double expected = (x - 200) / (frames * 1000.0 / 60) * MiniGameCorrida::BULL_WEIGHT;
    EXPECT_NEAR(*c.throwSpeed(), expected, expected * 0.05);
    EXPECT_FALSE(c.listening());
}

TEST_F(CorridaTest, TheSlowAndTheFastStrokeScriptsPassAndTheFasterGoesFarther) {
    int slow = 0;
    for (const char* name : {"corrida_slow.script", "corrida_fast.script"}) {
        SCOPED_TRACE(name);
        bootMinigame("Corrida");
        // Up to the landing, where the distance is read; then on to the world map.
        const std::string text = minigames::script(name);
        // The script is cut here because its second part leaves for the world map, after which
        // corrida() has no distance to give.
        const std::size_t ending = text.find("wait-for state minigame.phase \"ending\"");
        ASSERT_NE(ending, std::string::npos);
        run(text.substr(0, ending));
        ASSERT_NE(corrida(), nullptr);
        const int metres = corrida()->distance()->metres();
        EXPECT_FALSE(corrida()->rating().empty());
        run(text.substr(ending));
        // Zero means that no slow result is stored yet, so the slow script must come first in the
        // list.
        if (!slow)
            slow = metres;
        else
            EXPECT_GT(metres, slow);
    }
}

TEST_F(CorridaTest, TheScriptsPassAtOtherSizesAndInChinese) {
    struct Case {
        int width, height;
        const char* lang;
    };
    // A small stage in Chinese and a wide one in English: the same script has to work whatever the
    // layout and the language.
    for (const Case size : {Case{480, 320, "zh"}, Case{1136, 640, "en"}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        bootMinigame("Corrida", size.width, size.height, size.lang);
        run(minigames::script("corrida_fast.script"));
    }
}
