// The level's HUD: its pieces come in and go out on the game clock, only the pause button takes
// touches, the hurry-up and time-up warnings come once each, the combo badge replaces itself and
// leaves once, the visible rectangle is what the pieces leave free, and `dump state` reports it.
#include "HudFixture.h"

#include "app/display/ButtonRoundPause.h"
#include "app/game/ILevelCatalogue.h"
#include "app/game/ui/AlertGameIntro.h"
#include "app/game/ui/AlertHurryUp.h"
#include "app/game/ui/AlertTimeUp.h"
#include "app/game/ui/AnimatedBlimbo.h"
#include "app/game/ui/Combo.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"

#include "framework/display/Half.h"
#include "framework/display/SkeletonClip.h"

#include "engine/display/Texture.h"
#include "engine/skeleton/AnimationController.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <sstream>

using app::Game;
using app::GameHUD;
using app::TimeBar;

namespace {

class GameHudTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on with a
        // game that did not start.
        ASSERT_TRUE(start());
    }
    // Looks at direct children only, in display order; subclasses of T count too. The pointers are
    // borrowed, so they are good only until the child leaves, which alerts and badges do by
    // themselves as the clock advances.
    template <class T>
    static std::vector<T*> childrenOf(engine::DisplayObjectContainer& parent) {
        std::vector<T*> out;
        for (int i = 0; i < parent.numChildren(); ++i)
            if (auto* c = dynamic_cast<T*>(parent.getChildAt(i))) out.push_back(c);
        return out;
    }
    bool playing(const std::string& tag) {
        const auto tags = sound().playingTags();
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }
    // rfind() searching from 0 can match only at the start, which makes this a starts-with test.
    // It serves the mascot's sounds, whose tags end in a random digit.
    bool playingPrefix(const std::string& prefix) {
        for (const auto& tag : sound().playingTags())
            if (tag.rfind(prefix, 0) == 0) return true;
        return false;
    }
    /// A HUD come in, as at the start of play; timed when `limit` is not 0.
    std::shared_ptr<GameHUD> hudInPlay(int limit) {
        auto hud = addHud();
        hud->fadeIn();
        // The bar is initialised before the fade-in ends because the visible rectangle is measured
        // then, from the bar's height; a bar still empty would leave nothing free at the top.
        if (limit) hud->timebar().init(limit);
        // Covers the whole fade-in: 1 s of waiting, about 0.5 s for the counter, then about 0.5 s
        // for the mascot.
        host->advanceTime(2.1);
        if (limit) {
            // The limit runs from here, while the bar is still up at the top. No time passes
            // before the return, so a caller reading the clock next has the whole limit ahead of
            // it.
            hud->timebar().start();
            hud->fadeInTimebar();
        }
        return hud;
    }
};

TEST_F(GameHudTest, PiecesStartHiddenInOrderAndOnlyThePauseButtonTakesTouches) {
    auto hud = addHud();
    ASSERT_EQ(hud->numChildren(), 4);
    EXPECT_EQ(hud->getChildAt(0), &hud->blimbo());
    EXPECT_EQ(hud->getChildAt(1), &hud->timebar());
    EXPECT_EQ(hud->getChildAt(2), &hud->turnCount());
    EXPECT_EQ(hud->getChildAt(3), &hud->pauseButton());

    // The pieces wait outside the screen: the mascot to the left, the bar above, the counter with
    // its top on the bottom edge. The pause button alone is in place from the start.
    EXPECT_EQ(hud->blimbo().x(), -200);
    EXPECT_EQ(hud->blimbo().y(), H() - 30);
    EXPECT_FLOAT_EQ(hud->timebar().x(), W() - 200);
    EXPECT_EQ(hud->timebar().y(), -300);
    EXPECT_EQ(hud->timebar().numChildren(), 0) << "an untimed level's bar is empty";
    EXPECT_FLOAT_EQ(hud->turnCount().x(), W() - hud->turnCount().width());
    EXPECT_EQ(hud->turnCount().y(), H());
    EXPECT_EQ(hud->turnCount().text(), "1 / 20");
    EXPECT_EQ(hud->pauseButton().x(), 20);
    EXPECT_EQ(hud->pauseButton().y(), 20);
    EXPECT_EQ(hud->pauseButton().upState(), Game::assets()->getTexture("round_button_pause"));
    EXPECT_EQ(hud->pauseButton().alpha(), 1);
    host->advanceTime(0.5);
    EXPECT_FLOAT_EQ(hud->pauseButton().alpha(), 0.75f);

    hud->fadeIn();
    hud->timebar().init(30000);
    hud->fadeInTimebar();
    host->advanceTime(2.5);
    // findVisibleObject() answers for what is shown, findObject() only for what a touch can reach;
    // the pair proves a piece is on the screen and still lets touches through.
    for (const char* name : {"blimbo", "timebar", "turnCount"}) {
        EXPECT_NE(host->findVisibleObject(name), nullptr) << name;
        EXPECT_EQ(host->findObject(name), nullptr) << name << " takes touches";
    }
    // A touch on the mascot reaches the map below.
    const auto mascot = hud->blimbo().getBounds(nullptr);
    // The box is in stage coordinates while hitTest() wants a point in the HUD's own, hence the
    // conversion.
    EXPECT_NE(hud->hitTest(hud->globalToLocal({mascot.x + mascot.width / 2, mascot.y + mascot.height / 2})),
              &hud->blimbo());

    // The button raises PAUSE_GAME from the HUD, not bubbling, with its click.
    auto onHud = count(*hud, Game::PAUSE_GAME);
    // A bubbling event would be counted here as well, so the 0 below is the proof. Whoever waits
    // for the pause has to listen on the HUD itself.
    auto onScreen = count(preview(), Game::PAUSE_GAME);
    ASSERT_TRUE(host->tapObject("pauseButton"));
    EXPECT_EQ(onHud->count, 1);
    EXPECT_EQ(onScreen->count, 0);
    EXPECT_TRUE(playing("clic"));

    hud->hidePauseBtn();
    EXPECT_EQ(host->findObject("pauseButton"), nullptr);
    hud->showPauseBtn();
    EXPECT_NE(host->findObject("pauseButton"), nullptr);
}

TEST_F(GameHudTest, FadeInBringsTheCounterThenTheMascotThenMeasuresTheVisibleRectangle) {
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed" : "untimed");
        auto hud = addHud();
        // Hidden first, so that finding the button at the end shows the fade-in brought it back;
        // otherwise that check would pass on a button that had never left.
        hud->hidePauseBtn();
        hud->fadeIn();
        // The level's launch, once the screen's 1 s fade is over, initialises a timed level's bar.
        host->advanceTime(1);
        if (timed) hud->timebar().init(90000);
        EXPECT_EQ(hud->turnCount().y(), H()) << "the counter waits 1 s";
        // Sampled on both sides of 1.5 s: at 1.45 s the mascot has not moved; at 1.55 s the
        // counter is at rest but the rectangle is still empty, since it is measured only once the
        // mascot has arrived, by 2.1 s.
        host->advanceTime(0.45);
        EXPECT_EQ(hud->blimbo().x(), -200) << "the mascot follows the counter";
        host->advanceTime(0.1);
        const float restingY = H() - hud->turnCount().height();
        EXPECT_FLOAT_EQ(hud->turnCount().y(), restingY);
        EXPECT_TRUE(hud->visibleRectangle().isEmpty());
        host->advanceTime(0.55);
        EXPECT_EQ(hud->blimbo().x(), 120);
        EXPECT_NE(host->findObject("pauseButton"), nullptr) << "shown at the end of the fade-in";

        const engine::Rectangle r = hud->visibleRectangle();
        // The mascot's width follows its idle pose by a unit or so.
        EXPECT_NEAR(r.x, hud->blimbo().width() + 20, 2);
        EXPECT_GT(r.x, 200) << "the mascot is drawn";
        // The bar is still parked at y -300 here, so the top edge comes from half its height and
        // not from where it stands.
        EXPECT_EQ(r.y, timed ? static_cast<float>(framework::half(hud->timebar().height())) : 0.0f);
        // Guards the line above, which a bar of height 0 would also pass.
        if (timed) {
            EXPECT_GT(r.y, 50);
        }
        EXPECT_FLOAT_EQ(r.right(), hud->turnCount().x());
        EXPECT_FLOAT_EQ(r.bottom(), restingY);
        // Measured once: the bar dropping in later changes nothing.
        if (timed) {
            hud->fadeInTimebar();
            host->advanceTime(1.1);
            EXPECT_EQ(hud->timebar().y(), 0);
            EXPECT_EQ(hud->visibleRectangle(), r);
        }
        hud->removeFromParent(true);
    }
}

TEST_F(GameHudTest, FadeOutSendsEverythingAwayAndStopsAFadeInUnderWay) {
    {
        auto hud = hudInPlay(60000);
        host->advanceTime(1.1);
        hud->showCombo(3);
        host->advanceTime(0.3);
        hud->fadeOut();
        // Times counted from fadeOut(): at 0.21 s the bar is away and the mascot still in place,
        // at 0.46 s the mascot and the counter are away, at 0.56 s the badge is off the HUD and
        // combo() is null.
        host->advanceTime(0.21);
        EXPECT_EQ(hud->timebar().y(), -300);
        EXPECT_EQ(hud->blimbo().x(), 120) << "the mascot leaves after the bar";
        EXPECT_LT(hud->turnCount().y(), H()) << "the counter leaves after 0.2 s";
        host->advanceTime(0.25);
        EXPECT_EQ(hud->blimbo().x(), -200);
        EXPECT_EQ(hud->turnCount().y(), H());
        host->advanceTime(0.1);
        EXPECT_EQ(hud->combo(), nullptr);
        EXPECT_TRUE(childrenOf<app::Combo>(*hud).empty());
        hud->removeFromParent(true);
    }
    {
        // Sent away in the middle of its fade-in, nothing comes back.
        auto hud = addHud();
        hud->fadeIn();
        hud->timebar().init(60000);
        hud->fadeInTimebar();
        // Falls after the counter's 1 s wait and before the mascot's turn, so one movement is
        // under way and another still to come. The 3 s that follow reach 4.2 s, well past the 2.1
        // s a fade-in takes, so any step left alive would show.
        host->advanceTime(1.2);
        hud->fadeOut();
        host->advanceTime(3);
        EXPECT_EQ(hud->timebar().y(), -300);
        EXPECT_EQ(hud->blimbo().x(), -200);
        EXPECT_EQ(hud->turnCount().y(), H());
        hud->removeFromParent(true);
    }
}

TEST_F(GameHudTest, HurryUpAndTimeUpComeOnceEachAndOnlyWhenTheLimitIsLongerThanFifteenSeconds) {
    struct Case {
        int limit;
        bool hurries;
    };
    // With the step at the fifteen seconds of the test's name, 16000 warns 1 s after the start and
    // 15001 after 0.001 s, while the bar is still dropping. 10000 starts below the step, so it
    // gets no hurry-up, only the time-up.
    for (const Case c : {Case{10000, false}, Case{16000, true}, Case{15001, true}}) {
        SCOPED_TRACE(c.limit);
        auto hud = hudInPlay(c.limit);
        TimeBar& bar = hud->timebar();
        // What the level hears.
        auto timeUpFinished = count(*hud, app::AlertTimeUp::TIME_UP_FINISHED);
        // Raised by the bar at the limit itself; the alert's own event reaches the HUD by bubbling
        // some 2.7 s later, once its text has played.
        auto elapsed = count(bar, TimeBar::TIME_ELAPSED);
        // An alert stays a child for many frames. insert() reports true only on the frame its
        // address is first seen, so the time and the sound are taken once per alert. The addresses
        // serve as identities and are not followed, as the alert may be gone.
        std::set<const void*> hurryAlerts, timeUpAlerts;
        bool heardHurrySound = false, heardTimeUpSound = false;
        // -1 means not seen yet. The tests on it below keep the first frame of each change, and an
        // alert that was expected but never came fails the comparison with its due time.
        double hurryShownAt = -1, hurryGoneAt = -1, timeUpShownAt = -1, timeUpGoneAt = -1;
        const double t0 = Game::gameClock().elapsedTime();
        // Goes frame by frame so that each alert is caught as it appears. The 4 s past the limit
        // cover the time-up's 2.7 s and leave 1.3 s in which a second one would be noticed.
        for (double t = 0; t < c.limit / 1000.0 + 4; t += host->frameTime()) {
            host->advanceFrame();
            const double now = Game::gameClock().elapsedTime() - t0;
            const auto hurry = childrenOf<app::AlertHurryUp>(*hud);
            const auto timeUp = childrenOf<app::AlertTimeUp>(*hud);
            EXPECT_LE(hurry.size() + timeUp.size(), 1u);
            for (auto* a : hurry) {
                if (hurryAlerts.insert(a).second) {
                    hurryShownAt = now;
                    heardHurrySound = playing(GameHUD::HURRY_UP_SOUND);
                    EXPECT_TRUE(bar.shaking());
                }
            }
            if (hurryShownAt >= 0 && hurryGoneAt < 0 && hurry.empty()) hurryGoneAt = now;
            for (auto* a : timeUp) {
                if (timeUpAlerts.insert(a).second) {
                    timeUpShownAt = now;
                    heardTimeUpSound = playingPrefix(app::AnimatedBlimbo::UNHAPPY_SOUND);
                    EXPECT_TRUE(bar.timeUp());
                }
            }
            if (timeUpShownAt >= 0 && timeUpGoneAt < 0 && timeUp.empty()) timeUpGoneAt = now;
        }
        EXPECT_EQ(hurryAlerts.size(), c.hurries ? 1u : 0u);
        if (c.hurries) {
            EXPECT_TRUE(heardHurrySound);
            EXPECT_NEAR(hurryShownAt, (c.limit - TimeBar::TIME_MIN_STEP) / 1000.0, 0.05);
            // 0.7 s of growth, then 1 s on the platform timer.
            EXPECT_NEAR(hurryGoneAt - hurryShownAt, 1.7, 0.05);
        }
        EXPECT_EQ(timeUpAlerts.size(), 1u);
        EXPECT_TRUE(heardTimeUpSound);
        EXPECT_NEAR(timeUpShownAt, c.limit / 1000.0, 0.05);
        EXPECT_NEAR(timeUpGoneAt - timeUpShownAt, 2.7, 0.05);
        EXPECT_EQ(elapsed->count, 1);
        EXPECT_EQ(timeUpFinished->count, 1);
        // The bar rests where it dropped, even when the warning came while it dropped.
        EXPECT_EQ(bar.y(), 0);
        EXPECT_FLOAT_EQ(bar.x(), W() - 200);
        hud->removeFromParent(true);
    }
}

TEST_F(GameHudTest, PauseStopsTheBarAndTheMascotAndResumeStartsThemAgain) {
    auto hud = hudInPlay(30000);
    TimeBar& bar = hud->timebar();
    auto* mascot = hud->blimbo().blimboClip().armature();
    ASSERT_NE(mascot, nullptr) << "the mascot is drawn by now";
    EXPECT_TRUE(mascot->isPlaying());
    host->advanceTime(1);

    // The pause menu: the HUD paused, the game clock detached.
    hud->pause();
    Game::detachGameClock();
    const int left = bar.millisecondsToGo();
    const double pose = mascot->currentTime();
    host->advanceTime(5);
    EXPECT_EQ(bar.millisecondsToGo(), left);
    EXPECT_FALSE(bar.running());
    EXPECT_FALSE(mascot->isPlaying());
    EXPECT_EQ(mascot->currentTime(), pose);
    Game::attachGameClock();
    hud->resume();
    EXPECT_TRUE(bar.running());
    EXPECT_TRUE(mascot->isPlaying());
    host->advanceTime(1);
    // The 5 s spent paused are not made up for: one second after resuming, only about 1000 ms have
    // gone. The 20 ms allow for frame rounding.
    EXPECT_NEAR(bar.millisecondsToGo(), left - 1000, 20);

    // The level had paused the bar (judging an answer) before the game paused: resuming runs it.
    bar.pause();
    // The HUD does not remember that the bar was already paused: resume() runs a timed, enabled
    // bar whatever state pause() found it in. A level that wants it held has to pause it again
    // afterwards.
    hud->pause();
    hud->resume();
    EXPECT_TRUE(bar.running());
    // Switched off for good, it stays off.
    bar.setEnabled(false);
    // Being disabled, unlike being paused, outlasts a resume().
    hud->pause();
    hud->resume();
    EXPECT_FALSE(bar.running());
    hud->removeFromParent(true);

    // Untimed, resuming never starts the bar.
    auto untimed = hudInPlay(0);
    // With a limit of 0, init() was not called, so this is the bar as it was built, and resume()
    // has to leave it alone.
    untimed->pause();
    untimed->resume();
    EXPECT_FALSE(untimed->timebar().running());
    EXPECT_EQ(untimed->timebar().numChildren(), 0);
}

TEST_F(GameHudTest, TheComboBadgePopsInTheCornerLeavesByItselfAndIsReplacedOrHiddenOnce) {
    auto hud = hudInPlay(0);
    hud->showCombo(3);
    ASSERT_NE(hud->combo(), nullptr);
    // The HUD lets go of the badge when it leaves, so this reference must not be used after that;
    // from then on the test reads only the counter and the HUD.
    app::Combo& badge = *hud->combo();
    auto left = count(badge, app::Combo::FADE_OUT_COMPLETE);
    EXPECT_EQ(badge.tf().text(), "x 3");
    EXPECT_EQ(host->state()["hud"]["combo"], 3);
    // It pops in: 0.25 s across, 0.1 s later as much upwards, wobbling as it settles.
    host->advanceTime(0.1);
    EXPECT_GT(badge.scaleX(), badge.scaleY());
    host->advanceTime(1.8);
    EXPECT_NEAR(badge.scaleX(), 0.5f, 0.001f);
    EXPECT_NEAR(badge.scaleY(), 0.5f, 0.001f);
    const auto box = badge.getBounds(nullptr);
    EXPECT_NEAR(box.right(), W() - 20, 1);
    EXPECT_NEAR(box.y, 20, 3) << "20 from the top, give or take the picture's clear border";
    // y is the middle of the badge, not its top: a box 100 high would stand at y 70, with its top
    // at 20.
    EXPECT_EQ(badge.y(), framework::half(box.height) + 20);
    EXPECT_EQ(host->findObject("combo"), nullptr) << "the badge takes touches";
    // 2 s after it came, it flies 400 up in 0.5 s and goes.
    host->advanceTime(0.55);
    // At 1.9 + 0.55 = 2.45 s the flight is 0.45 s old: the badge is more than 100 higher but not
    // gone yet. At 2.6 s it is.
    EXPECT_LT(badge.y(), framework::half(box.height) + 20 - 100);
    EXPECT_EQ(left->count, 0);
    host->advanceTime(0.15);
    EXPECT_EQ(left->count, 1);
    EXPECT_EQ(hud->combo(), nullptr);
    EXPECT_TRUE(childrenOf<app::Combo>(*hud).empty());
    EXPECT_TRUE(host->state()["hud"]["combo"].is_null());

    // A second badge while one shows replaces it at once.
    hud->showCombo(2);
    // A weak pointer watches the badge without keeping it alive; its expiry right after the next
    // showCombo() proves that the old one is destroyed there and not left to fly off beside the
    // new one.
    std::weak_ptr<engine::DisplayObject> first = hud->combo()->sharedAs<engine::DisplayObject>();
    host->advanceTime(0.3);
    hud->showCombo(4);
    EXPECT_TRUE(first.expired());
    ASSERT_EQ(childrenOf<app::Combo>(*hud).size(), 1u);
    EXPECT_EQ(hud->combo()->tf().text(), "x 4");
    EXPECT_EQ(host->state()["hud"]["combo"], 4);

    // Hidden while it already leaves by itself: it goes once, without fault.
    host->advanceTime(2.2);
    // The badge is 2.2 s old, 0.2 s into leaving by itself, when hideCombo() sends it away as
    // well; the two departures together must raise the event once.
    auto gone = count(*hud->combo(), app::Combo::FADE_OUT_COMPLETE);
    hud->hideCombo();
    host->advanceTime(1);
    EXPECT_EQ(gone->count, 1);
    EXPECT_TRUE(childrenOf<app::Combo>(*hud).empty());
    hud->hideCombo();  // nothing shown: nothing happens
    host->advanceTime(0.1);
}

TEST_F(GameHudTest, UnderATimeBarTheBadgeHangsBelowIt) {
    auto hud = hudInPlay(60000);
    // Lets the bar finish its 1 s drop, so that the badge is compared with a bar at rest.
    host->advanceTime(1.1);
    hud->showCombo(5);
    host->advanceTime(0.5);
    const auto badge = hud->combo()->getBounds(nullptr);
    const auto bar = hud->timebar().getBounds(nullptr);
    EXPECT_FALSE(badge.intersects(bar)) << "badge " << badge.x << "," << badge.y << " bar " << bar.bottom();
    EXPECT_NEAR(badge.right(), W() - 20, 1);
    EXPECT_LT(badge.bottom(), hud->turnCount().y());
}

TEST_F(GameHudTest, TheTurnCounterShowsValueAndTotal) {
    auto hud = addHud();
    app::TurnCount& counter = hud->turnCount();
    // The counter stands at W() less its width, and its left edge bounds the visible rectangle, so
    // the width has to come from the picture and not from the text.
    EXPECT_EQ(counter.width(), Game::assets()->getTexture(app::TurnCount::TEXTURE)->width())
        << "the counter is the size of its tab";
    counter.setTotalTurns(10);
    EXPECT_EQ(counter.text(), "1 / 10");
    // The count starts at 1, so two turns on make 3.
    hud->nextTurn();
    hud->nextTurn();
    EXPECT_EQ(counter.value(), 3);
    EXPECT_EQ(counter.text(), "3 / 10");
    counter.setValue(10);
    EXPECT_EQ(counter.text(), "10 / 10");
    // The changes above must leave the counter flattened, so a setter that unflattens it to change
    // the text has to flatten it again.
    EXPECT_TRUE(counter.isFlattened());
}

TEST_F(GameHudTest, DumpStateReportsTheHudWhileItLives) {
    auto hud = hudInPlay(20000);
    hud->turnCount().setTotalTurns(10);
    hud->nextTurn();
    host->advanceTime(1);
    std::ostringstream out, err;
    EXPECT_EQ(host->runScriptText("expect state hud.turnCount.value 2\n"
                                  "expect state hud.turnCount.total 10\n"
                                  "expect state hud.timebar.timeUp false\n"
                                  "expect state hud.timebar.running true\n"
                                  "expect state hud.combo null\n",
                                  out, err),
              0)
        << err.str();
    // A copy taken at this moment, which is why the state is asked for again after the pause
    // below.
    const auto state = host->state()["hud"];
    EXPECT_NEAR(state["timebar"]["millisecondsToGo"].get<int>(), hud->timebar().millisecondsToGo(), 20);
    EXPECT_LT(state["timebar"]["millisecondsToGo"].get<int>(), 20000);
    hud->timebar().pause();
    EXPECT_EQ(host->state()["hud"]["timebar"]["running"], false);

    hud->removeFromParent(true);
    // Both handles, the game's and the local one, are let go before the state is read: the whole
    // entry must vanish with the HUD, not stay as null the way hud.combo does.
    Game::hud.reset();
    hud.reset();
    EXPECT_FALSE(host->state().contains("hud"));
}

// The current level's catalogue, for the mascot's choice.
class OneLevel : public app::ILevelCatalogue {
public:
    // The level is fixed for the object's life, as setCurrentLevel() refuses and nextLevel() does
    // nothing; the test makes a new object for each level.
    explicit OneLevel(int level) : _level(level) {}
    int currentLevel() const override { return _level; }
    bool setCurrentLevel(int) override { return false; }
    void nextLevel() override {}
    std::optional<nlohmann::json> getLevelData(int) const override { return std::nullopt; }
    bool hasLastFinishedLevelData() const override { return false; }

private:
    int _level;
};

TEST_F(GameHudTest, TheMaleTeacherShowsOnEvenLevelsAndTheOtherOnOddOnes) {
    for (int level : {0, 1, 2, 3, 35}) {
        SCOPED_TRACE(level);
        // Set before the HUD is made, so that the level is known whenever the mascot picks its
        // armature.
        Game::setLevels(std::make_shared<OneLevel>(level));
        auto hud = addHud();
        host->advanceTime(0.5);
        framework::SkeletonClip& clip = hud->blimbo().blimboClip();
        EXPECT_EQ(clip.armatureName(), level % 2 == 0 ? "blimboTeacher_male" : "blimboTeacher");
        ASSERT_TRUE(clip.isBuilt());
        const auto names = clip.armature()->animationNames();
        // Reactions are asked for by name whichever teacher shows, so both armatures must carry
        // all three animations.
        for (const char* n :
             {app::AnimatedBlimbo::IDLE, app::AnimatedBlimbo::LAUGHING, app::AnimatedBlimbo::SHOCKED})
            EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
        // A reaction plays once and goes back to idle.
        clip.playOnceAndGoToIdle(app::AnimatedBlimbo::LAUGHING);
        host->advanceFrames(2);
        EXPECT_EQ(clip.armature()->lastAnimationName(), app::AnimatedBlimbo::LAUGHING);
        host->advanceTime(2);
        EXPECT_EQ(clip.armature()->lastAnimationName(), app::AnimatedBlimbo::IDLE);
        hud->removeFromParent(true);
    }
    // Game holds the catalogue beyond the loop; taken out so that level 35 is not left behind.
    Game::setLevels(nullptr);
}

TEST_F(GameHudTest, TheReactionSoundsAreTheFourDigitsOfEachPrefix) {
    std::set<std::string> tags;
    // Enough draws to meet every digit: with four equally likely ones, the chance of missing a
    // given one is 0.75 to the power 200, about 1e-25.
    for (int i = 0; i < 200; ++i)
        tags.insert(app::AnimatedBlimbo::randomSound(app::AnimatedBlimbo::HAPPY_SOUND));
    // Equality works both ways: each of the four comes up, and nothing such as a fifth digit does.
    EXPECT_EQ(tags, (std::set<std::string>{"snd_blimbo_happy_0", "snd_blimbo_happy_1", "snd_blimbo_happy_2",
                                           "snd_blimbo_happy_3"}));
    for (const auto& tag : tags) EXPECT_TRUE(sound().hasSoundRegistered(tag)) << tag;
}

}  // namespace
