// The end-of-level popup in the real game, on the game screen's pictures: the unfolding, the star
// meter, the summary panel that arms the buttons, the first release that wins, the state it reports.
#include "FeedbackFixture.h"

#include "app/display/ButtonNext.h"
#include "app/display/ButtonRoundBack.h"
#include "app/display/EndLevelPopup.h"
#include "app/display/WorldMapPopupStars.h"

#include "framework/display/Half.h"

#include "engine/display/Image.h"
#include "engine/render/Texture.h"

#include <sstream>
#include "app/game/GameContext.h"

using app::EndLevelPopup;
using app::Game;
using Phase = app::EndLevelPopup::Phase;

namespace {

// The helpers build on each other: showPopup puts a popup on the stage, unfold runs frames until
// it is open, and tapAt presses the point that centreOf gives for a button. The buttons act only
// after displayLevelScoring has been called and its panel is complete, so tests that tap them go
// through those steps in order.
class EndLevelPopupTest : public FeedbackFixture {
protected:
    /// A popup at the stage's centre, as the game screen places it.
    std::shared_ptr<EndLevelPopup> showPopup(int stars) {
        auto popup = std::make_shared<EndLevelPopup>(stars);
        popup->setPosition(static_cast<float>(framework::half(stageWidth())),
                           static_cast<float>(framework::half(stageHeight())));
        // Reaching the stage is what starts the unfolding, so the popup's times count from this
        // call.
        screenRoot().addChild(popup);
        return popup;
    }
    /// Advances until the popup has unfolded (false after `seconds`).
    bool unfold(EndLevelPopup& popup, double seconds = 3) {
        // Looks before it advances, so a popup that is already open costs no frame. At 60 frames a
        // second the default of 3 seconds allows about 180 steps.
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (popup.unfolded()) return true;
            host->advanceFrame();
        }
        return false;
    }
    engine::Point centreOf(engine::DisplayObject* object) {
        const engine::Rectangle b = object->getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void tapAt(engine::Point p) {
        // The frame after the tap lets the game handle the touch before the test reads the result.
        host->tap(p.x, p.y);
        host->advanceFrame();
    }
};

TEST_F(EndLevelPopupTest, PiecesArePlacedOnTheBannerAndThePivotIsTheCentre) {
    bootOnGameAssets();
    // This popup never reaches the stage, so it stays folded and its pieces can be measured before
    // anything moves.
    auto shared = std::make_shared<EndLevelPopup>(2);
    EndLevelPopup& popup = *shared;
    auto* banner = popup.banner();
    const float w = banner->texture()->width(), h = banner->texture()->height();
    // The places expected below derive from this size: with 680 x 560 the next button belongs at
    // (570, 460) and the retry button at (90, 460). A banner picture of another size shifts them.
    EXPECT_EQ(w, 680);
    EXPECT_EQ(h, 560);
    // The banner's top-left corner is the popup's origin; it takes no touches.
    EXPECT_FLOAT_EQ(banner->pivotX(), 340);
    EXPECT_FLOAT_EQ(banner->pivotY(), 280);
    // Position and pivot are equal, so the corner falls on 340 - 340 = 0, while scaling during the
    // unfolding still works from the banner's middle.
    EXPECT_FLOAT_EQ(banner->x(), 340);
    EXPECT_FLOAT_EQ(banner->y(), 280);
    EXPECT_FALSE(banner->touchable());
    EXPECT_EQ(banner->texture(), app::GameContext::assets()->getTexture(EndLevelPopup::BANNER_TEXTURE));

    const struct {
        engine::DisplayObject* piece;
        float x, y;
    } pieces[] = {{popup.nextButton(), w - 110, h - 100},
                  {popup.retryButton(), 90, h - 100},
                  {popup.starMeter(), 340, 0}};
    for (const auto& p : pieces) {
        SCOPED_TRACE(p.piece->className());
        EXPECT_FLOAT_EQ(p.piece->x(), p.x);
        EXPECT_FLOAT_EQ(p.piece->y(), p.y);
        // Centred pivots: the piece's box is centred on its position.
        const engine::Rectangle b = p.piece->getBounds(&popup);
        EXPECT_NEAR(b.x + b.width / 2, p.x, 1);
        EXPECT_NEAR(b.y + b.height / 2, p.y, 1);
        // The pieces start fully transparent; the unfolding brings them in one group after
        // another.
        EXPECT_FLOAT_EQ(p.piece->alpha(), 0);
    }
    EXPECT_FLOAT_EQ(banner->alpha(), 0);
    EXPECT_EQ(popup.nextButton()->name(), "nextButton");
    EXPECT_EQ(popup.retryButton()->name(), "retryButton");
    EXPECT_EQ(popup.nextButton()->upState(), app::GameContext::assets()->getTexture("round_button_next"));
    EXPECT_EQ(popup.retryButton()->upState(), app::GameContext::assets()->getTexture("round_button_return"));
    EXPECT_EQ(popup.starMeter()->stars(), 2);

    // The popup's pivot halves its whole size, the star meter above the banner included.
    const engine::Rectangle all = popup.getBounds(&popup);
    // The pivot is half the size counted from the popup's origin, not from the top of the box. If
    // the meter reached 60 above a banner of 560, the height would be 620 and the pivot's y 310.
    EXPECT_FLOAT_EQ(popup.pivotX(), static_cast<float>(framework::half(all.width)));
    EXPECT_FLOAT_EQ(popup.pivotY(), static_cast<float>(framework::half(all.height)));
    EXPECT_LT(all.y, 0) << "the star meter stands above the banner";
    // The summary panel's corner lies below the star meter.
    EXPECT_LE(popup.starMeter()->getBounds(&popup).bottom(), EndLevelPopup::PANEL_Y);
}

TEST_F(EndLevelPopupTest, UnfoldsBannerThenButtonsThenStarMeterAndRaisesFadeInCompleteOnce) {
    bootOnGameAssets();
    auto popup = std::make_shared<EndLevelPopup>(2);
    // The same event is listened for on the popup and on the root above it; comparing the two
    // counts at the end shows whether it bubbles. Both listeners have to be in place before the
    // popup reaches the stage.
    auto heard = listen(*popup, EndLevelPopup::FADE_IN_COMPLETE);
    auto heardAbove = listen(screenRoot(), EndLevelPopup::FADE_IN_COMPLETE);
    // Nothing moves before it is on the stage.
    host->advanceTime(1);
    EXPECT_EQ(popup->phase(), Phase::Folded);
    EXPECT_FLOAT_EQ(popup->banner()->alpha(), 0);

    screenRoot().addChild(popup);
    // The phase changes within addChild itself, before any frame has run.
    EXPECT_EQ(popup->phase(), Phase::Unfolding);
    EXPECT_FLOAT_EQ(popup->banner()->scaleX(), 0);
    // Times since it reached the stage; each chained step may start one frame late.
    const struct {
        double at;
        // Each pair holds the least and greatest alpha allowed. Equal bounds pin a value, such as
        // 1, 1 for the finished banner at 0.30; 0.05 to 0.95 only says that a fade is under way,
        // which leaves room for a step that starts a frame late.
        float bannerAlphaMin, bannerAlphaMax;
        float buttonsMin, buttonsMax;
        float meterMin, meterMax;
        int fadeInComplete;
    } steps[] = {
        {0.10, 0.3f, 0.7f, 0, 0, 0, 0, 0},   {0.30, 1, 1, 0, 0, 0, 0, 0}, {0.47, 1, 1, 0.05f, 0.95f, 0, 0, 0},
        {0.56, 1, 1, 1, 1, 0.05f, 0.95f, 0}, {0.70, 1, 1, 1, 1, 1, 1, 1},
    };
    double t = 0;
    for (const auto& s : steps) {
        // The table holds times since the start, so only the difference is advanced: from 0.30 to
        // 0.47 that is 0.17 seconds.
        host->advanceTime(s.at - t);
        t = s.at;
        SCOPED_TRACE("at " + std::to_string(t));
        EXPECT_GE(popup->banner()->alpha(), s.bannerAlphaMin);
        EXPECT_LE(popup->banner()->alpha(), s.bannerAlphaMax);
        // The casts bring both buttons to one pointer type, which the braced list needs.
        for (engine::DisplayObject* b : {static_cast<engine::DisplayObject*>(popup->nextButton()),
                                         static_cast<engine::DisplayObject*>(popup->retryButton())}) {
            EXPECT_GE(b->alpha(), s.buttonsMin);
            EXPECT_LE(b->alpha(), s.buttonsMax);
        }
        EXPECT_GE(popup->starMeter()->alpha(), s.meterMin);
        EXPECT_LE(popup->starMeter()->alpha(), s.meterMax);
        // The event is due only in the last row, after the meter has faded in as the final step.
        EXPECT_EQ(heard->count, s.fadeInComplete);
    }
    EXPECT_FLOAT_EQ(popup->banner()->scaleX(), 1);
    EXPECT_EQ(popup->phase(), Phase::Unfolded);
    EXPECT_EQ(heardAbove->count, 0) << "FADE_IN_COMPLETE does not bubble";

    // The meter fills from the end of the unfolding: 0.31 after half a second, 0.7 after one.
    EXPECT_LT(popup->starMeter()->ratio(), 0.31f);
    host->advanceTime(0.5);
    EXPECT_NEAR(popup->starMeter()->ratio(), 0.31f, 0.05f);
    host->advanceTime(3);
    // Two stars end the filling at 0.7, however long the clock goes on.
    EXPECT_FLOAT_EQ(popup->starMeter()->ratio(), 0.7f);
    EXPECT_EQ(heard->count, 1);
    EXPECT_FALSE(popup->armed()) << "no summary has been shown";
}

TEST_F(EndLevelPopupTest, EveryStarCountUnfoldsAndTheMeterStopsAtItsStars) {
    bootOnGameAssets();
    // Counts outside 0 to 3 are brought to the nearest end: -2 gives 0 stars and 7 gives 3. The
    // meter's stops are not evenly spaced: 0, 0.31, 0.7 and 1.
    const struct {
        int given;
        int stars;
        float ratio;
    } cases[] = {{0, 0, 0}, {1, 1, 0.31f}, {2, 2, 0.7f}, {3, 3, 1}, {-2, 0, 0}, {7, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("given " + std::to_string(c.given));
        auto popup = showPopup(c.given);
        auto heard = listen(*popup, EndLevelPopup::FADE_IN_COMPLETE);
        EXPECT_EQ(popup->stars(), c.stars);
        EXPECT_EQ(host->state()["popup"]["stars"], c.stars);
        // Four seconds cover the unfolding, over by about 0.7, and the filling of the meter that
        // follows it.
        host->advanceTime(4);
        EXPECT_EQ(heard->count, 1);
        EXPECT_FLOAT_EQ(popup->banner()->scaleX(), 1);
        EXPECT_FLOAT_EQ(popup->starMeter()->alpha(), 1);
        EXPECT_FLOAT_EQ(popup->nextButton()->alpha(), 1);
        EXPECT_FLOAT_EQ(popup->starMeter()->ratio(), c.ratio);
        // Disposed before the next pass, so that the state read there speaks of the new popup.
        popup->removeFromParent(true);
    }
}

TEST_F(EndLevelPopupTest, ButtonsWaitForTheSummaryThenTheFirstReleaseWins) {
    struct Case {
        const char* name;
        bool sameFrame;  // both fingers lift in one frame, else one tap after the other
        bool nextFirst;
    };
    for (const Case c : {Case{"retry then next", false, false}, Case{"next and retry together", true, true},
                         Case{"retry and next together", true, false}}) {
        SCOPED_TRACE(c.name);
        // Every case boots again, so listeners, sounds and popup start from nothing.
        bootOnGameAssets();
        auto popup = showPopup(2);
        auto next = listen(screenRoot(), EndLevelPopup::TOUCH_NEXT_BUTTON);
        auto retry = listen(screenRoot(), EndLevelPopup::TOUCH_RETRY_BUTTON);
        // Kept as points because the last taps come after the popup has closed and aim at where
        // the buttons stood.
        const engine::Point nextAt = centreOf(popup->nextButton()), retryAt = centreOf(popup->retryButton());

        // While unfolding, and while the panel builds, releases are not acted upon.
        host->advanceTime(0.5);
        // At half a second the buttons are at least partly visible, so these taps show that being
        // visible is not enough to act.
        tapAt(nextAt);
        tapAt(retryAt);
        ASSERT_TRUE(unfold(*popup));
        // With true the panel stays incomplete until finish() is called, even when all its lines
        // are out, so the test decides when the buttons are armed.
        auto panel =
            std::make_shared<SamplePanel>(std::vector<SamplePanel::Line>{{"Questions", "8 / 10"}}, true);
        popup->displayLevelScoring(panel);
        EXPECT_EQ(popup->phase(), Phase::ShowingSummary);
        EXPECT_EQ(host->state()["popup"]["phase"], "showingSummary") << "a script waits for \"armed\"";
        host->advanceTime(1);
        EXPECT_EQ(panel->linesShown(), 1);
        tapAt(nextAt);
        tapAt(retryAt);
        host->advanceTime(1);
        EXPECT_EQ(next->count + retry->count, 0);
        EXPECT_FLOAT_EQ(popup->alpha(), 1);
        EXPECT_TRUE(popup->touchable());
        // Kept in a local so that begin() and end() belong to the same list. A release that is not
        // acted upon must not make the click sound either.
        const auto before = sound().playingTags();
        EXPECT_EQ(std::count(before.begin(), before.end(), std::string("clic")), 0);

        panel->finish();
        // finish() arms the buttons within the call; no frame is needed in between.
        EXPECT_TRUE(popup->armed());
        EXPECT_EQ(host->state()["popup"]["phase"], "armed");
        const engine::Point first = c.nextFirst ? nextAt : retryAt, second = c.nextFirst ? retryAt : nextAt;
        if (c.sameFrame) {
            // Two touch ids stand for two fingers. Both go down before one frame and lift before
            // the next, so the popup gets both releases in the same frame and has to keep the
            // first alone.
            host->touchDown(1, first.x, first.y);
            host->touchDown(2, second.x, second.y);
            host->advanceFrame();
            host->touchUp(1, first.x, first.y);
            host->touchUp(2, second.x, second.y);
            host->advanceFrame();
        } else {
            tapAt(first);
            tapAt(second);
        }
        EXPECT_EQ(popup->phase(), Phase::FadingOut);
        EXPECT_EQ(host->state()["popup"]["phase"], "fadingOut") << "too late for another tap";
        EXPECT_FALSE(popup->touchable());
        const auto tags = sound().playingTags();
        EXPECT_EQ(std::count(tags.begin(), tags.end(), std::string("clic")), 1);
        // The fade is caught halfway: after 0.1 seconds the popup is partly transparent, and after
        // 0.15 more it is closed and the event has been raised.
        host->advanceTime(0.1);
        EXPECT_GT(popup->alpha(), 0);
        EXPECT_LT(popup->alpha(), 1);
        EXPECT_EQ(next->count + retry->count, 0) << "raised only once faded out";
        host->advanceTime(0.15);
        EXPECT_FLOAT_EQ(popup->alpha(), 0);
        EXPECT_EQ(popup->phase(), Phase::Closed);
        EXPECT_EQ(next->count, c.nextFirst ? 1 : 0);
        EXPECT_EQ(retry->count, c.nextFirst ? 0 : 1);
        // The other button is no longer heard, even touched where it still stands.
        tapAt(second);
        tapAt(first);
        host->advanceTime(1);
        // One event in total, even after both places have been tapped again.
        EXPECT_EQ(next->count + retry->count, 1);
    }
}

TEST_F(EndLevelPopupTest, TheSummaryArmsTheButtonsOnceBothItAndTheUnfoldingAreOver) {
    bootOnGameAssets();
    using Lines = std::vector<SamplePanel::Line>;
    const struct {
        const char* name;
        bool early;  // displayLevelScoring before the popup has unfolded
        // A function and not a finished panel, so that each panel is made when its case runs,
        // after its popup.
        std::function<std::shared_ptr<app::EndPanelTop>()> panel;
        // Zero means armed as soon as the popup is open; three lines need three times LINE_DELAY.
        double armedAfter;  // seconds after the call, once unfolded
    } cases[] = {
        {"no panel", false, [] { return nullptr; }, 0},
        {"a panel with nothing to show", false, [] { return std::make_shared<SamplePanel>(); }, 0},
        {"three lines", false,
         [] {
             return std::make_shared<SamplePanel>(Lines{{"a", "1"}, {"b", "2"}, {"c", "3"}});
         },
         3 * SamplePanel::LINE_DELAY},
        {"finished before the unfolding", true,
         [] {
             return std::make_shared<SamplePanel>(Lines{{"a", "1"}});
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = showPopup(3);
        if (!c.early) {
            ASSERT_TRUE(unfold(*popup));
        }
        auto panel = c.panel();
        // The panel may be null: there is then no summary to wait for, and an unfolded popup is
        // armed at once.
        popup->displayLevelScoring(panel);
        if (c.early) {
            // The single line is out 0.05 seconds before this wait ends, while the popup is still
            // unfolding. This case therefore needs a LINE_DELAY well below the 0.7 seconds or so
            // that the unfolding takes.
            host->advanceTime(SamplePanel::LINE_DELAY + 0.05);
            EXPECT_TRUE(panel->complete());
            EXPECT_FALSE(popup->armed()) << "hidden buttons never act";
            ASSERT_TRUE(unfold(*popup));
        } else if (c.armedAfter > 0) {
            // Looks 0.1 seconds before the expected moment and 0.1 after it, which brackets the
            // arming without depending on the exact frame.
            host->advanceTime(c.armedAfter - 0.1);
            EXPECT_FALSE(popup->armed());
            host->advanceTime(0.2);
        }
        EXPECT_TRUE(popup->armed());
        EXPECT_EQ(popup->panel(), panel.get());
        if (panel) {
            EXPECT_EQ(panel->parent(), popup.get());
            // The panel is a child of the popup, so these coordinates count from the banner's
            // top-left corner.
            EXPECT_FLOAT_EQ(panel->x(), 50);
            EXPECT_FLOAT_EQ(panel->y(), 100);
            EXPECT_FALSE(panel->touchable());
            // fadeIns is counted by SamplePanel and not by the base type. It shows that the popup
            // started the panel exactly once.
            auto* sample = dynamic_cast<SamplePanel*>(panel.get());
            EXPECT_EQ(sample->fadeIns, 1);
            // A second summary changes nothing.
            popup->displayLevelScoring(std::make_shared<SamplePanel>());
            EXPECT_EQ(popup->panel(), panel.get());
            EXPECT_EQ(sample->fadeIns, 1);
        }
        popup->removeFromParent(true);
    }
}

TEST_F(EndLevelPopupTest, PanelsAreFoundByTheLevelClassName) {
    // The name is the level's class name with EndPanelTop added. By the same rule SampleLevel
    // leads to SamplePanel::NAME below, so that constant has to keep to the pattern.
    EXPECT_EQ(app::EndPanelTop::nameFor("QuizzLevel"), "QuizzLevelEndPanelTop");
    EXPECT_FALSE(app::EndPanelTop::has(SamplePanel::NAME));
    EXPECT_EQ(app::EndPanelTop::factory(SamplePanel::NAME), nullptr);
    app::EndPanelTop::add(SamplePanel::NAME, [](app::Level&) { return std::make_shared<SamplePanel>(); });
    EXPECT_TRUE(app::EndPanelTop::has(app::EndPanelTop::nameFor("SampleLevel")));
    EXPECT_NE(app::EndPanelTop::factory(SamplePanel::NAME), nullptr);
    const auto names = app::EndPanelTop::names();
    EXPECT_NE(std::find(names.begin(), names.end(), SamplePanel::NAME), names.end());
    // The registry is static and outlives this test; a panel left in it would make the first has()
    // check fail if the test ran again in the same process.
    app::EndPanelTop::remove(SamplePanel::NAME);
    EXPECT_FALSE(app::EndPanelTop::has(SamplePanel::NAME));
}

TEST_F(EndLevelPopupTest, APauseFreezesTheUnfoldingTheMeterAndTheFadeOut) {
    bootOnGameAssets();
    auto popup = showPopup(3);
    host->advanceTime(0.1);
    // With the game clock detached, host time goes on while the popup's stands still. The two
    // seconds that follow would otherwise be enough to end the unfolding.
    app::GameContext::detachGameClock();
    const float alpha = popup->banner()->alpha(), scale = popup->banner()->scaleX();
    host->advanceTime(2);
    EXPECT_FLOAT_EQ(popup->banner()->alpha(), alpha);
    EXPECT_FLOAT_EQ(popup->banner()->scaleX(), scale);
    app::GameContext::attachGameClock();
    ASSERT_TRUE(unfold(*popup));
    // The meter passes 0.31 at about half a second and reaches 0.7 at about one, so 0.6 catches it
    // between the two.
    host->advanceTime(0.6);
    app::GameContext::detachGameClock();
    const float ratio = popup->starMeter()->ratio();
    EXPECT_GT(ratio, 0.31f);
    EXPECT_LT(ratio, 0.7f);
    host->advanceTime(2);
    EXPECT_FLOAT_EQ(popup->starMeter()->ratio(), ratio);
    app::GameContext::attachGameClock();
    // Without a panel the popup is armed at once, so the fade-out can be tested with no summary to
    // wait for.
    popup->displayLevelScoring(nullptr);
    ASSERT_TRUE(popup->armed());
    auto next = listen(screenRoot(), EndLevelPopup::TOUCH_NEXT_BUTTON);
    tapAt(centreOf(popup->nextButton()));
    host->advanceTime(0.1);
    app::GameContext::detachGameClock();
    host->advanceTime(2);
    // The event comes at the end of the fade-out, so a frozen fade holds it back. With the 0.1
    // seconds before the pause and 0.2 after it, the fade is over.
    EXPECT_EQ(next->count, 0);
    EXPECT_GT(popup->alpha(), 0);
    app::GameContext::attachGameClock();
    host->advanceTime(0.2);
    EXPECT_EQ(next->count, 1);
    host->advanceTime(1);
    // The meter has had about 1.9 seconds of running clock by now: 0.6 before its pause, then 0.1,
    // 0.2 and 1. It fills on even though the popup has already faded out.
    EXPECT_FLOAT_EQ(popup->starMeter()->ratio(), 1) << "the meter went on from where the pause froze it";
}

TEST_F(EndLevelPopupTest, TheStateNamesTheStarsWhileThePopupLives) {
    bootOnGameAssets();
    EXPECT_TRUE(host->state()["popup"].is_null());
    auto popup = showPopup(2);
    std::ostringstream out, err;
    // The script runs against the popup already on the stage. Its wait lets the popup unfold
    // before the buttons are looked for, and err tells which line failed when the result is not 0.
    ASSERT_EQ(host->runScriptText("wait 2\nexpect state popup.stars 2\nexpect object nextButton\n"
                                  "expect object retryButton\n",
                                  out, err),
              0)
        << err.str();
    // The test still holds the popup here, so it is the disposing, not the destructor, that has to
    // end the report.
    popup->removeFromParent(true);
    EXPECT_TRUE(host->state()["popup"].is_null()) << "a disposed popup is not reported";
    {
        // Nor one that is destroyed without being disposed.
        auto other = std::make_shared<EndLevelPopup>(1);
        // A popup is reported from its construction, without being on the stage. The end of this
        // block destroys it, and the destructor alone has to clear the report.
        EXPECT_EQ(host->state()["popup"]["stars"], 1);
    }
    EXPECT_TRUE(host->state()["popup"].is_null());
    // current() has to be null and not point at the popup that was just destroyed.
    EXPECT_EQ(EndLevelPopup::current(), nullptr);
}

}  // namespace
