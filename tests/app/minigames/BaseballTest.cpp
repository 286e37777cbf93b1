// Baseball by its rules, played through the real game opened by `--minigame Baseball`: the field as
// it is laid out, the timeline of a pitch, the zones of the target, each kind of swing and where it
// leads, three pitches for a player who misses, pauses, the tutorial's bubble, and a ball that never
// jumps further in a frame than its flight allows.
#include "MinigameFixture.h"

#include "app/display/ButtonRoundPause.h"
#include "app/display/TutoIndication.h"
#include "app/game/GlobalContent.h"
#include "app/game/ui/HUD.h"
#include "app/minigames/baseball/AlertBlimboPitch.h"

#include "framework/display/SkeletonClip.h"
#include "framework/utils/ScreenLoader.h"
#include "framework/utils/T.h"

#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/skeleton/AnimationController.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using app::Game;
using app::MiniGameBaseball;

namespace {

constexpr float PI = std::numbers::pi_v<float>;

float degrees(float radians) {
    return radians * 180 / PI;
}

class BaseballTest : public MinigameFixture {
protected:
    MiniGameBaseball& game() const { return *baseball(); }
    float W() const { return static_cast<float>(app::GameContext::stage().width); }
    float H() const { return static_cast<float>(app::GameContext::stage().height); }

    /// Opens baseball and waits for its start (the screen's fade-in over).
    void openAndStart(int width = 1024, int height = 768, const std::function<void()>& beforeStart = {}) {
        openMinigame("Baseball", width, height, "en", beforeStart);
        ASSERT_NE(baseball(), nullptr);
        ASSERT_TRUE(
            waitUntil([&] { return host->findAnyObject(app::ScreenMinigame::FADE_NAME) == nullptr; }, 3));
    }
    /// Waits for the next throw.
    bool reachThrow(double seconds = 10) {
        return waitUntil([&] { return game().inFlight(); }, seconds);
    }
    bool reachBallState(const std::string& wanted, double seconds = 2) {
        return waitUntil([&] { return game().ballState() == wanted && game().inFlight(); }, seconds);
    }
    bool playing(const std::string& tag) {
        const auto tags = sound().playingTags();
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }
    /// Taps somewhere on the field away from the pause button.
    void tapField() { host->tap(W() / 2, H() - 60); }
    std::vector<std::string> announcements;
    /// Counts the pitch announcements as they show, frame by frame.
    bool waitCounting(const std::function<bool()>& done, double seconds) {
        return waitUntil(
            [&] {
                if (auto* alert = dynamic_cast<app::AlertBlimboPitch*>(
                        host->findAnyObject(app::AlertBlimboPitch::NAME)))
                    if (announcements.empty() || announcements.back() != alert->text())
                        announcements.push_back(alert->text());
                return done();
            },
            seconds);
    }
};

}  // namespace

TEST_F(BaseballTest, TheFieldIsLaidOutFromTheStagesSize) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1136, 640}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        openMinigame("Baseball", size.width, size.height);
        MiniGameBaseball& b = game();
        EXPECT_EQ(b.theme(), "baseball");
        EXPECT_EQ(app::GlobalContent::currentTheme, "baseball");
        // Bottom to top: the field, the mascot, the bat, the target, the ball.
        ASSERT_GE(b.numChildren(), 5);
        EXPECT_EQ(b.getChildAt(0)->name(), "baseballBackground");
        EXPECT_TRUE(b.getChildAt(0)->touchable()) << "the field takes the taps";
        EXPECT_EQ(b.getChildAt(1), b.mascot());
        EXPECT_EQ(b.getChildAt(2), b.bat());
        EXPECT_EQ(b.getChildAt(3), b.target());
        EXPECT_EQ(b.getChildAt(4), b.ball());
        EXPECT_EQ(b.mascot()->armatureName(), "blimboBaseball");
        EXPECT_EQ(b.mascot()->x(), 280);
        EXPECT_EQ(b.mascot()->y(), 542);
        EXPECT_EQ(b.mascot()->pivotX(), 0) << "the skeleton's own origin";
        EXPECT_EQ(b.mascot()->pivotY(), 0);

        engine::Image& bat = *b.bat();
        EXPECT_FLOAT_EQ(bat.x(), 0.75f * W());
        EXPECT_EQ(bat.y(), 50);
        EXPECT_NEAR(degrees(bat.rotation()), -20, 1e-3);
        EXPECT_EQ(bat.pivotX(), static_cast<int>(bat.texture()->width()) >> 1);
        EXPECT_EQ(bat.pivotY(), 0);

        engine::Image& target = *b.target();
        EXPECT_FLOAT_EQ(target.x(), 0.75f * W());
        EXPECT_FLOAT_EQ(target.y(), 0.6f * H());
        EXPECT_EQ(target.alpha(), 0);
        EXPECT_EQ(target.pivotX(), static_cast<int>(target.texture()->width()) >> 1);
        EXPECT_EQ(target.pivotY(), static_cast<int>(target.texture()->height()) >> 1);

        // At the pitching hand, half size, hidden; anchored a quarter of the picture from its corner.
        engine::Image& ball = *b.ball();
        EXPECT_EQ(ball.x(), 280 + 130);
        EXPECT_EQ(ball.y(), 542 - 55);
        EXPECT_EQ(ball.scaleX(), 0.5f);
        EXPECT_EQ(ball.alpha(), 0);
        EXPECT_EQ(ball.pivotX(), static_cast<int>(ball.texture()->width() * 0.5f) >> 1);
        EXPECT_EQ(ball.pivotY(), static_cast<int>(ball.texture()->height() * 0.5f) >> 1);
        EXPECT_EQ(minigameState(), (nlohmann::json{{"theme", "baseball"},
                                                   {"phase", "intro"},
                                                   {"defeat", false},
                                                   {"pitch", 1},
                                                   {"ballOnTarget", nullptr},
                                                   {"hit", nullptr}}));
    }
}

TEST_F(BaseballTest, ThePitchComesInItsOrderAndTiming) {
    openAndStart();
    MiniGameBaseball& b = game();
    const double started = host->time();
    const float batRest = W() + static_cast<float>(static_cast<int>(b.bat()->width()) >> 1);

    // 0.5 s, then the target fades in (0.5 s) and the bat comes in 0.5 s later (1 s, to just outside).
    host->advanceTime(0.45);
    EXPECT_EQ(b.target()->alpha(), 0);
    EXPECT_FLOAT_EQ(b.bat()->x(), 0.75f * W());
    ASSERT_TRUE(waitUntil([&] { return host->findAnyObject(app::AlertBlimboPitch::NAME) != nullptr; }, 1));
    EXPECT_NEAR(host->time() - started,
                MiniGameBaseball::START_DELAY / 1000.0 + MiniGameBaseball::TARGET_FADE_DURATION,
                2 * host->frameTime());
    EXPECT_EQ(b.target()->alpha(), 1);
    EXPECT_EQ(phase(), "playing");
    auto* alert = dynamic_cast<app::AlertBlimboPitch*>(host->findAnyObject(app::AlertBlimboPitch::NAME));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), framework::T::instance().trans("BLIMBO_PITCH") + " 1");
    EXPECT_EQ(alert->text(), "Pitch 1");
    host->advanceTime(1.0);
    EXPECT_NEAR(b.bat()->x(), batRest, 0.5f);
    EXPECT_NEAR(b.bat()->rotation(), 0, 1e-4);

    // The announcement's end: the mascot throws, the organ plays, and 1.85 s later the ball flies.
    ASSERT_TRUE(waitUntil([&] { return host->findAnyObject(app::AlertBlimboPitch::NAME) == nullptr; }, 1));
    const double announced = host->time();
    ASSERT_NE(b.mascot()->armature(), nullptr);
    EXPECT_EQ(b.mascot()->armature()->lastAnimationName(), MiniGameBaseball::THROW_ANIMATION);
    EXPECT_TRUE(playing(MiniGameBaseball::ORGAN_SOUND));
    EXPECT_FALSE(b.listening());
    ASSERT_TRUE(reachThrow(3));
    EXPECT_NEAR(host->time() - announced, MiniGameBaseball::DELAY_BEFORE_PITCH / 1000.0,
                2 * host->frameTime());
    EXPECT_EQ(b.ball()->alpha(), 1);
    EXPECT_TRUE(b.listening());
    // One second to (1.2 W, H >> 1), growing to full size; then the next pitch from the hand again.
    const double thrown = host->time();
    ASSERT_TRUE(waitUntil([&] { return !game().inFlight(); }, 2));
    EXPECT_NEAR(host->time() - thrown, MiniGameBaseball::FLIGHT_DURATION, 2 * host->frameTime());
    EXPECT_EQ(b.pitchCount(), 1);
    EXPECT_EQ(minigameState()["pitch"], 2);
    EXPECT_EQ(b.ball()->x(), b.ballStartX());
    EXPECT_EQ(b.ball()->scaleX(), 0.5f);
    EXPECT_EQ(b.ball()->alpha(), 0);
    auto* second = dynamic_cast<app::AlertBlimboPitch*>(host->findAnyObject(app::AlertBlimboPitch::NAME));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), "Pitch 2");
}

TEST(BaseballZones, TheBallIsOverTheTargetOrItsCentreByStrictComparisons) {
    // Target 200 wide at 768 (half 100, centre zone 60 each side); ball 66 wide (half 33).
    struct Case {
        float ballX;
        const char* state;
    };
    for (const Case& c :
         {Case{600, "OUT"}, Case{635, "OUT"}, Case{635.01f, "ON"}, Case{700, "ON"}, Case{708, "ON"},
          Case{708.01f, "MIDDLE"}, Case{768, "MIDDLE"}, Case{827.99f, "MIDDLE"}, Case{828, "ON"},
          Case{900.99f, "ON"}, Case{901, "OUT"}, Case{1228, "OUT"}}) {
        SCOPED_TRACE(c.ballX);
        EXPECT_STREQ(MiniGameBaseball::zoneOf(c.ballX, 66, 768, 200), c.state);
    }
    // Displayed widths are truncated before halving; the centre zone is not.
    EXPECT_STREQ(MiniGameBaseball::zoneOf(768 - 133.5f, 66.9f, 768, 201.9f), "OUT");  // 100 + 33
    EXPECT_STREQ(MiniGameBaseball::zoneOf(768 - 60.5f, 66, 768, 201.9f), "MIDDLE");   // 0.3 x 201.9 = 60.57
}

TEST_F(BaseballTest, NeverTappedThreePitchesThenTheEndWhichIsNoDefeat) {
    openAndStart();
    const auto& hud = *minigameScreen()->hud();
    ASSERT_TRUE(waitCounting([&] { return game().ended(); }, 30));
    EXPECT_EQ(announcements, (std::vector<std::string>{"Pitch 1", "Pitch 2", "Pitch 3"}));
    EXPECT_EQ(game().pitchCount(), 3);
    EXPECT_FALSE(game().defeat());
    EXPECT_TRUE(game().hit().empty());
    EXPECT_FALSE(game().listening());
    EXPECT_FALSE(hud.pauseButton().visible()) << "no pause at the end";
    EXPECT_EQ(minigameState(), (nlohmann::json{{"theme", "baseball"},
                                               {"phase", "ending"},
                                               {"defeat", false},
                                               {"pitch", 3},
                                               {"ballOnTarget", nullptr},
                                               {"hit", nullptr}}));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 10));
}

TEST_F(BaseballTest, AnEmptySwingUsesTheThrowAndATapBetweenPitchesFindsTheBallOut) {
    openAndStart();
    MiniGameBaseball& b = game();
    ASSERT_TRUE(reachThrow());
    host->advanceFrame();
    ASSERT_EQ(b.ballState(), MiniGameBaseball::OUT);
    EXPECT_TRUE(minigameState()["ballOnTarget"].is_null());

    // A tap with the ball away from the target: to 200 left of the target in 0.1 s (the tap's two
    // frames and four more), then back, still turned, to the rest its turned width gives.
    tapField();
    EXPECT_FALSE(b.listening());
    host->advanceTime(MiniGameBaseball::SWING_DURATION - 2 * host->frameTime());
    EXPECT_NEAR(b.bat()->x(), b.target()->x() - MiniGameBaseball::MISS_SWING_OFFSET, 1);
    EXPECT_NEAR(degrees(b.bat()->rotation()), -20, 1e-3);
    host->advanceTime(0.2);
    EXPECT_NEAR(degrees(b.bat()->rotation()), -20, 1e-3) << "it comes back still turned";
    const float back = b.bat()->x();
    EXPECT_NEAR(back, W() + static_cast<float>(static_cast<int>(b.bat()->width()) >> 1), 0.5f);

    // A later tap in the same throw, over the centre even, does nothing.
    ASSERT_TRUE(reachBallState(MiniGameBaseball::MIDDLE));
    EXPECT_TRUE(minigameState()["ballOnTarget"].is_null()) << "no swing left in this throw";
    tapField();
    host->advanceTime(0.2);
    EXPECT_EQ(b.bat()->x(), back);
    EXPECT_TRUE(b.hit().empty());
    EXPECT_TRUE(b.inFlight()) << "the pitch goes on";

    // The second pitch draws no touch: its listener stays on between the pitches, where a tap finds
    // the ball out and swings in vain; the third throw listens again.
    ASSERT_TRUE(waitUntil([&] { return game().pitchCount() == 1; }, 2));
    ASSERT_TRUE(reachThrow());
    ASSERT_TRUE(waitUntil([&] { return game().pitchCount() == 2; }, 2));
    EXPECT_TRUE(b.listening());
    EXPECT_EQ(b.ballState(), MiniGameBaseball::OUT);
    EXPECT_TRUE(minigameState()["ballOnTarget"].is_null());
    tapField();
    EXPECT_FALSE(b.listening());
    host->advanceTime(0.05);
    EXPECT_LT(b.bat()->x(), back) << "an empty swing";
    ASSERT_TRUE(reachThrow());
    EXPECT_TRUE(b.listening());
    ASSERT_TRUE(reachBallState(MiniGameBaseball::MIDDLE));
    EXPECT_EQ(minigameState()["ballOnTarget"], "centre");
}

TEST_F(BaseballTest, ACentreHitSendsTheBallBackOntoTheMascotWhoSpinsAwayAndTheGameEnds) {
    openAndStart();
    MiniGameBaseball& b = game();
    ASSERT_TRUE(reachThrow());
    ASSERT_TRUE(reachBallState(MiniGameBaseball::MIDDLE));
    EXPECT_EQ(minigameState()["ballOnTarget"], "centre");
    const float startRotation = b.mascot()->rotation();
    host->touchDown(0, W() / 2, H() - 60);
    host->advanceFrame();
    const double hit = host->time();
    EXPECT_EQ(b.hit(), "centre");
    EXPECT_EQ(phase(), "hit");
    EXPECT_FALSE(b.inFlight());
    for (const char* tag :
         {MiniGameBaseball::BAT_SOUND, MiniGameBaseball::CROWD_SOUND, MiniGameBaseball::PUNCH_SOUND})
        EXPECT_TRUE(playing(tag)) << tag;
    host->touchUp(0, W() / 2, H() - 60);

    // The target pulses to 1.03 and back in twice 90 ms; the bat swings to 100 left of the target and
    // stays there.
    float pulse = 1;
    for (double t = 0; t < 2 * MiniGameBaseball::TARGET_TWEEN_DURATION / 1000.0; t += host->frameTime()) {
        host->advanceFrame();
        pulse = std::max(pulse, b.target()->scaleX());
        EXPECT_LE(b.target()->scaleX(), MiniGameBaseball::TARGET_PULSE_SCALE + 1e-5);
    }
    EXPECT_GT(pulse, 1.02f);
    EXPECT_NEAR(b.target()->scaleX(), 1, 1e-4);
    EXPECT_NEAR(b.bat()->x(), b.target()->x() - MiniGameBaseball::CENTRE_SWING_OFFSET, 0.5f);
    EXPECT_NEAR(degrees(b.bat()->rotation()), -20, 1e-3);

    // 0.2 s back onto the mascot; it spins three turns to x = -200 in 0.5 s; the end with its last step.
    ASSERT_TRUE(waitUntil([&] { return host->time() - hit >= MiniGameBaseball::RETURN_DURATION - 1e-6; }, 1));
    EXPECT_NEAR(b.ball()->x(), MiniGameBaseball::MASCOT_X, 1);
    EXPECT_NEAR(b.ball()->y(), MiniGameBaseball::MASCOT_Y, 1);
    host->advanceTime(0.25);
    EXPECT_LT(b.mascot()->x(), MiniGameBaseball::MASCOT_X);
    EXPECT_NE(b.mascot()->rotation(), startRotation) << "spinning";
    EXPECT_FALSE(b.ended());
    ASSERT_TRUE(waitUntil([&] { return game().ended(); }, 1));
    EXPECT_NEAR(host->time() - hit, MiniGameBaseball::SPIN_DELAY + MiniGameBaseball::SPIN_DURATION,
                2 * host->frameTime());
    EXPECT_NEAR(b.mascot()->x(), MiniGameBaseball::SPIN_END_X, 0.01f);
    EXPECT_NEAR(std::remainder(b.mascot()->rotation() - startRotation, 2 * PI), 0, 1e-3) << "whole turns";
    EXPECT_EQ(b.pitchCount(), 0);
    EXPECT_FALSE(minigameScreen()->hud()->pauseButton().visible());
    EXPECT_EQ(phase(), "ending");
    // The ball drops to 100 below the mascot's place.
    host->advanceTime(0.6);
    EXPECT_NEAR(b.ball()->y(), MiniGameBaseball::MASCOT_Y + MiniGameBaseball::DROP, 1);
}

TEST_F(BaseballTest, AnEdgeHitSendsTheBallOffTheTopLeftCornerAndTheGameEnds) {
    openAndStart();
    MiniGameBaseball& b = game();
    ASSERT_TRUE(reachThrow());
    ASSERT_TRUE(reachBallState(MiniGameBaseball::ON));
    EXPECT_EQ(minigameState()["ballOnTarget"], "edge");
    host->touchDown(0, 300, 300);
    host->advanceFrame();
    const double hit = host->time();
    const float ballX = b.ball()->x();
    const float ballW = b.ball()->width(), ballH = b.ball()->height();
    EXPECT_EQ(b.hit(), "edge");
    EXPECT_TRUE(playing(MiniGameBaseball::BAT_SOUND));
    EXPECT_TRUE(playing(MiniGameBaseball::CROWD_SOUND));
    EXPECT_FALSE(playing(MiniGameBaseball::PUNCH_SOUND));
    host->touchUp(0, 300, 300);
    host->advanceTime(0.1);
    EXPECT_NEAR(b.bat()->x(), ballX - MiniGameBaseball::EDGE_SWING_OFFSET, 0.5f);
    ASSERT_TRUE(waitUntil([&] { return game().ended(); }, 1));
    EXPECT_NEAR(host->time() - hit, MiniGameBaseball::EDGE_DELAY + MiniGameBaseball::EDGE_DURATION,
                2 * host->frameTime());
    EXPECT_NEAR(b.ball()->x(), -ballW, 0.01f);
    EXPECT_NEAR(b.ball()->y(), -ballH, 0.01f);
    EXPECT_EQ(b.mascot()->x(), MiniGameBaseball::MASCOT_X) << "the mascot stays";
    EXPECT_EQ(b.pitchCount(), 0);
    EXPECT_FALSE(b.defeat());
}

TEST_F(BaseballTest, AHitOnTheThirdPitchEndsThroughTheHitWithoutAFourthCount) {
    openAndStart();
    MiniGameBaseball& b = game();
    ASSERT_TRUE(waitUntil([&] { return game().pitchCount() == 2; }, 20));
    ASSERT_TRUE(reachThrow());
    ASSERT_TRUE(reachBallState(MiniGameBaseball::MIDDLE));
    tapField();
    EXPECT_EQ(b.hit(), "centre");
    EXPECT_FALSE(b.ended()) << "the hit's animation first";
    ASSERT_TRUE(waitUntil([&] { return game().ended(); }, 2));
    EXPECT_EQ(b.pitchCount(), 2);
    EXPECT_EQ(minigameState()["pitch"], 3);
    EXPECT_NEAR(b.mascot()->x(), MiniGameBaseball::SPIN_END_X, 0.01f);
}

TEST_F(BaseballTest, PausedTheBallAndTheMascotStandStillAndGoOnWhereTheyWere) {
    openAndStart();
    MiniGameBaseball& b = game();
    ASSERT_TRUE(reachThrow());
    host->advanceTime(0.3);
    engine::AnimationController* animation = b.mascot()->armature();
    ASSERT_NE(animation, nullptr);
    ASSERT_TRUE(animation->isPlaying()) << "the throw plays on";
    ASSERT_TRUE(host->tapObject(app::HUD::PAUSE_BUTTON_NAME));
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(b.clockAttached());
    EXPECT_FALSE(animation->isPlaying());
    const float x = b.ball()->x();
    const double pose = animation->currentTime();
    host->advanceTime(2);
    EXPECT_EQ(b.ball()->x(), x);
    EXPECT_EQ(animation->currentTime(), pose);
    // The pause menu's shade takes the taps: no swing.
    host->tap(W() / 2, H() - 60);
    EXPECT_TRUE(b.listening());
    ASSERT_TRUE(host->tapObject("resumeButton"));
    EXPECT_TRUE(animation->isPlaying());
    host->advanceTime(0.1);
    EXPECT_GT(b.ball()->x(), x);
    // Paused once the throw has completed, the mascot keeps its last pose when play resumes.
    ASSERT_TRUE(waitUntil([&] { return animation->isCompleted(); }, 3));
    host->keyBack();
    host->advanceFrame();
    host->keyBack();
    host->advanceFrame();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_TRUE(animation->isCompleted()) << "not started again by the resume";
}

TEST_F(BaseballTest, TheTutorialsBubbleShowsUntilTheFirstGameThatReachesItsEnd) {
    // Without a tutorial to give (the stand-in manager): no bubble, nothing recorded.
    openAndStart(1024, 768, [] { app::ITutoManager::install(nullptr); });
    host->advanceTime(1);
    EXPECT_EQ(game().tutoIndication(), nullptr);
    EXPECT_EQ(host->findAnyObject("tutoIndication"), nullptr);

    openAndStart(1024, 768,
                 [] { app::ITutoManager::install(std::make_shared<minigames::BaseballTutoAvailable>()); });
    app::TutoIndication* bubble = game().tutoIndication();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->text(), framework::T::instance().trans(MiniGameBaseball::TUTO_KEY));
    EXPECT_EQ(bubble->x(), static_cast<int>(W()) >> 1);
    const float startY = bubble->y();
    host->advanceTime(app::TutoIndication::FADE_IN_DURATION);
    EXPECT_EQ(bubble->alpha(), 1);
    EXPECT_NEAR(bubble->y(), static_cast<float>(static_cast<int>(H()) >> 2), 0.5f);
    EXPECT_LT(startY, bubble->y());
    host->advanceTime(MiniGameBaseball::TUTO_DURATION - app::TutoIndication::FADE_IN_DURATION +
                      MiniGameBaseball::TUTO_FADE_DURATION + 0.1);
    EXPECT_EQ(bubble->alpha(), 0);
    EXPECT_EQ(game().tutoIndication(), bubble) << "faded, it stays until the end";

    // Left through the pause menu, the game never reached its end: the tutorial is still to give.
    host->advanceTime(0.5);
    ASSERT_TRUE(host->tapObject(app::HUD::PAUSE_BUTTON_NAME));
    ASSERT_TRUE(host->tapObject("leaveButton"));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 10));
    EXPECT_FALSE(state()["progress"].contains("tutorials"));

    // Baseball again from the world map: this game reaches its end, so the tutorial is done.
    const auto again = [&] {
        app::ScreenMinigame::playNext("Baseball");
        loader().loadScreen(nullptr, Game::SCREEN_MINIGAME);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_MINIGAME, 10));
        ASSERT_NE(baseball(), nullptr);
    };
    again();
    ASSERT_TRUE(waitUntil([&] { return game().tutoIndication() != nullptr; }, 2));
    ASSERT_TRUE(waitUntil([&] { return game().ended(); }, 30));
    EXPECT_EQ(state()["progress"]["tutorials"], (nlohmann::json{"MiniGameBaseball"}));
    ASSERT_TRUE(waitUntil([&] { return host->findAnyObject("tutoIndication") == nullptr; }, 1))
        << "faded out and removed at the end";
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP, 10));
    again();
    host->advanceTime(2);
    EXPECT_EQ(game().tutoIndication(), nullptr);
}

// The flights are linear: no frame may move the ball further than the flight's distance over its
// duration allows in one frame, and the ball moves on every frame of them.
TEST_F(BaseballTest, NoFrameOfTheBallsFlightsJumpsMoreThanTheirSpeedAllows) {
    struct Point {
        float x, y;
    };
    const auto distance = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
    for (const int fps : {60, 30}) {
        for (const bool centre : {true, false}) {
            SCOPED_TRACE(std::to_string(fps) + " fps, " + (centre ? "centre hit" : "edge hit"));
            setFps(fps);
            openAndStart();
            MiniGameBaseball& b = game();
            const double dt = host->frameTime();
            std::vector<Point> flight;
            ASSERT_TRUE(reachThrow());
            const Point start{b.ballStartX(), b.ballStartY()};
            const Point end{MiniGameBaseball::FLIGHT_END_X_RATIO * W(),
                            static_cast<float>(static_cast<int>(H()) >> 1)};
            const double pitchSpeed = distance(start, end) / MiniGameBaseball::FLIGHT_DURATION;
            flight.push_back(start);
            const std::string wanted = centre ? MiniGameBaseball::MIDDLE : MiniGameBaseball::ON;
            while (b.inFlight() && b.ballState() != wanted) {
                host->advanceFrame();
                flight.push_back({b.ball()->x(), b.ball()->y()});
            }
            ASSERT_TRUE(b.inFlight());
            for (std::size_t i = 1; i < flight.size(); ++i) {
                const double step = distance(flight[i - 1], flight[i]);
                EXPECT_LE(step, pitchSpeed * dt * 1.001 + 1e-3) << "frame " << i;
                EXPECT_GT(step, 0) << "frame " << i;
            }

            // The hit's own flight, from where the swing stopped the ball: back to the mascot in 0.2 s,
            // or off the corner in 0.5 s after 0.05 s.
            const Point from{b.ball()->x(), b.ball()->y()};
            const Point to = centre ? Point{MiniGameBaseball::MASCOT_X, MiniGameBaseball::MASCOT_Y}
                                    : Point{-b.ball()->width(), -b.ball()->height()};
            const double duration =
                centre ? MiniGameBaseball::RETURN_DURATION : MiniGameBaseball::EDGE_DURATION;
            const double delay = centre ? 0 : MiniGameBaseball::EDGE_DELAY;
            const double speed = distance(from, to) / duration;
            host->touchDown(0, W() / 2, H() - 60);
            Point last = from;
            const int frames = static_cast<int>(std::ceil((duration + delay) / dt - 1e-6));
            for (int i = 0; i < frames; ++i) {
                host->advanceFrame();
                if (i == 0) host->touchUp(0, W() / 2, H() - 60);
                const Point now{b.ball()->x(), b.ball()->y()};
                EXPECT_LE(distance(last, now), speed * dt * 1.001 + 1e-3) << "frame " << i;
                last = now;
            }
            EXPECT_NEAR(last.x, to.x, 0.5f);
            EXPECT_NEAR(last.y, to.y, 0.5f);
        }
    }
}

TEST_F(BaseballTest, AnAnnouncementThatEndsWhileTheGameIsPausedHoldsThePitchUntilTheResume) {
    openAndStart();
    MiniGameBaseball& b = game();
    ASSERT_TRUE(waitUntil([&] { return host->findAnyObject(app::AlertBlimboPitch::NAME) != nullptr; }, 3));
    // Paused without the pause menu (as on the way out): the announcement, on the game clock, ends.
    b.pause();
    ASSERT_TRUE(waitUntil([&] { return host->findAnyObject(app::AlertBlimboPitch::NAME) == nullptr; }, 3));
    host->advanceTime(3);
    EXPECT_FALSE(b.inFlight());
    EXPECT_FALSE(playing(MiniGameBaseball::ORGAN_SOUND));
    EXPECT_NE(b.mascot()->armature()->lastAnimationName(), MiniGameBaseball::THROW_ANIMATION);
    b.resume();
    EXPECT_EQ(b.mascot()->armature()->lastAnimationName(), MiniGameBaseball::THROW_ANIMATION);
    EXPECT_TRUE(playing(MiniGameBaseball::ORGAN_SOUND));
    const double resumed = host->time();
    ASSERT_TRUE(reachThrow(3));
    EXPECT_NEAR(host->time() - resumed, MiniGameBaseball::DELAY_BEFORE_PITCH / 1000.0, 2 * host->frameTime());
}
