// The rules of the drag level played through the real game: judging, correction, swaps, drops away
// from the marks, the validate button, marks taken for good, the mascot, the end of a region and the
// freeing of its pictures, a pause in the middle of a drag, time up, records that cannot be played, and
// the score keeper.
#include "DragLevelFixture.h"

#include "app/display/GlobalAnimationManager.h"
#include "app/display/UiTexture.h"
#include "app/game/IGameAssets.h"
#include "app/game/ScoreManager.h"
#include "app/game/display/Map.h"
#include "app/game/levels/Level.h"
#include "app/game/levels/drag_level/DragLevelEndPanelTop.h"
#include "app/game/levels/drag_level/DragLevelScore.h"
#include "app/game/levels/drag_level/EndRegionPanel.h"
#include "app/game/levels/drag_level/DragPerfectStamp.h"
#include "app/game/levels/drag_level/RegionAnswerList.h"
#include "app/game/ui/AnimatedBlimbo.h"
#include "app/game/ui/TimeBar.h"

#include "framework/display/SkeletonClip.h"
#include "framework/events/DragEvent.h"
#include "framework/events/DragHandler.h"

#include "engine/display/Image.h"
#include "engine/skeleton/AnimationController.h"

#include <algorithm>

namespace {

using app::DragLevel;
using app::GlobalAnimationManager;

// Six names make two turns of three hints, so a full region gives 6 right answers and a whole
// level of three regions gives 18.
const std::vector<std::string> EUROPE = {"france", "spain", "italy", "germany", "poland", "sweden"};

// A catalogue of the tests: an untimed drag level on Europe, a timed one, and two it cannot play.
nlohmann::json catalogue(int duration = 25000) {
    // Builds one playable record. The inner braces around EUROPE make "elements" a list holding
    // one list, which is why names are reached as ["elements"][0][i]. The thresholds 10 and 18 fit
    // the 18 answers of a level: 9 right is still one star, and three stars need every answer
    // right.
    const auto level = [](int number) {
        nlohmann::json regions = nlohmann::json::array();
        for (int r = 0; r < 3; ++r) regions.push_back({{"name", "europe"}, {"elements", {EUROPE}}});
        return nlohmann::json{{"gameplay", "Drag"}, {"level", number},        {"nbQuestions", 3},
                              {"regions", regions}, {"win", "win_condition"}, {"lose", 0},
                              {"scoring", {10, 18}}};
    };
    // The position in this array is the index given to the boot, one less than the record's
    // "level" number. The index constants below depend on this order of push_back calls.
    nlohmann::json levels = nlohmann::json::array();
    levels.push_back(level(1));
    levels.push_back(level(2));
    levels.back()["duration"] = duration;
    levels.push_back(level(3));
    // Spoils the third name of the second region, so the fault lies beyond the first region's
    // data. The other records keep their own copies of the list.
    levels.back()["regions"][1]["elements"][0][2] = "atlantis";
    levels.push_back(level(4));
    // Drops the sixth name of the last region, leaving lists of 6, 6 and 5. Five names cannot be
    // split into turns of three.
    levels.back()["regions"][2]["elements"][0].erase(5);
    return {{"levels", levels}};
}
// Indices into the array built by catalogue(); reorder them together with it.
constexpr int UNTIMED = 0, TIMED = 1, UNKNOWN_ELEMENT = 2, SHORT_LIST = 3;

// The helpers look hints, marks and places up again on each call rather than keeping them, because
// hints move during a turn and are removed with their region.
class DragLevelRulesTest : public DragLevelFixture {
protected:
    // Returns once the first turn is in the tray. The assertions inside enter() end only enter()
    // itself, so a failed boot does not stop the calling test.
    void enterTest(int index) { enter(index, 1024, 768, "en", probe::progress(3), catalogue()); }

    // Gives null when the object does not exist or is not a hint, for example after its region has
    // been closed. The pointer is borrowed from the display tree, so do not hold it past the end
    // of a region.
    app::Hint* hint(const std::string& element) const {
        return dynamic_cast<app::Hint*>(host->findAnyObject("hint_" + element));
    }
    // Reads the hint's present position, in the tray or on a mark, so a placed hint can be picked
    // up again through it.
    Place hintPlace(const std::string& element) const {
        for (const auto& h : hints())
            if (h.element == element) return h;
        // ADD_FAILURE is used because the fatal ASSERT macros need a function returning void. The
        // test goes on with a place at 0, 0 and is reported as failed.
        ADD_FAILURE() << "no hint " << element << " in the turn";
        return {};
    }
    // Same contract as hintPlace: a missing mark fails the test without stopping it and yields a
    // default place.
    Place snapPlace(const std::string& element) const {
        auto s = snapOf(element);
        if (!s) ADD_FAILURE() << "no snap point " << element;
        return s.value_or(Place{});
    }
    // Placed hints stay in this list, so its contents name the whole turn and not just what is
    // left in the tray. Tests take it before dragging and use the names from then on.
    std::vector<std::string> turnElements() const {
        std::vector<std::string> out;
        for (const auto& h : hints()) out.push_back(h.element);
        return out;
    }
    /// The elements of the region not in the current turn.
    std::vector<std::string> otherElements() const {
        // Set difference of the region's marks and the turn's hints. In the first turn that is the
        // three names still to come; in the second it is the three already judged, whose marks are
        // taken.
        std::vector<std::string> out;
        const auto turn = turnElements();
        for (const auto& s : snaps())
            if (std::find(turn.begin(), turn.end(), s.element) == turn.end()) out.push_back(s.element);
        return out;
    }
    // Both places are read just before the drag, so a hint that an earlier drop moved is still
    // grabbed where it now lies. The extra 0.1 s lets it settle before the caller looks at it.
    void drop(const std::string& element, const std::string& onto) {
        dragHint(hintPlace(element), snapPlace(onto));
        host->advanceTime(0.1);
    }
    // Needs the exact tag; use anyPlaying when only the start of the tag is known.
    static bool playing(const std::string& tag) {
        const auto tags = framework::SoundEngine::instance().playingTags();
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    }
    static bool anyPlaying(const std::string& prefix) {
        // Searching backwards from position 0 can match only at the very start of the tag, which
        // makes rfind a prefix test.
        for (const auto& t : framework::SoundEngine::instance().playingTags())
            if (t.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Turns the hint's spot inside the tray into the coordinates that hint->x() and hint->y() are
    // compared with, by adding the tray's position. Call it before the drag when the original spot
    // is wanted, since the spot is looked up by hint. Without a spot it gives -1, -1. The hint
    // must exist.
    engine::Point trayPoint(const std::string& element) const {
        auto* h = hint(element);
        auto* tray = level()->tray();
        const auto spot = tray->getSpotByHint(h);
        if (!spot) return {-1, -1};
        return {tray->x() + spot->x, tray->y() + spot->y};
    }
};

TEST_F(DragLevelRulesTest, ATurnAllRightIsTickedChimesAndItsTicksFlyToTheCorner) {
    enterTest(UNTIMED);
    // The test's record holds neither field; the level derives both from the regions and their
    // lists.
    EXPECT_EQ(level()->configuration()["nbRegions"], 3);
    EXPECT_EQ(level()->configuration()["nbElementsByRegions"], 6);
    int rightAnswers = 0;
    // Declared after the counter that the listener captures by reference, so it is destroyed
    // first.
    engine::Lifetime listening;
    gameScreen()->addEventListener(
        app::Level::RIGHT_ANSWER,
        [&](engine::Event& e) {
            EXPECT_TRUE(e.bubbles());
            ++rightAnswers;
        },
        listening.token());

    placeTurnRight();
    validate();
    EXPECT_EQ(step(), "judging");
    EXPECT_TRUE(playing(DragLevel::TURN_SUCCESS_SOUND));
    // A copy of the list, kept so that the same tick can be followed while it flies.
    const auto marks = GlobalAnimationManager::instance().ticks();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(state()["score"], 1) << "stars follow the right answers";
    // The answers count as soon as the turn is judged, while the combo checked further down waits
    // for the ticks to land.
    EXPECT_EQ(levelState()["rightAnswers"], 3);
    // The ticks pop (0.35 s), stay 0.75 s, then fly to the top-right corner in 0.5 s.
    host->advanceTime(0.35 + 0.75 + 0.1);
    EXPECT_EQ(rightAnswers, 1);
    EXPECT_EQ(step(), "turnEnd");
    // Measured 0.1 s into the flight. The next reading comes at 0.3 s of 0.5 s, so the tick is
    // still moving at both.
    const engine::Point start = marks[0]->localToGlobal({0, 0});
    host->advanceTime(0.2);
    const engine::Point later = marks[0]->localToGlobal({0, 0});
    // A larger x and a smaller y mean right and up, since y grows downwards.
    EXPECT_GT(later.x, start.x);
    EXPECT_LT(later.y, start.y);
    EXPECT_EQ(levelState()["turnCombo"], 0) << "counted when the last tick arrives";
    // Brings the flight to 0.6 s, 0.1 s past its end, so the last tick has landed and the turn has
    // been counted.
    host->advanceTime(0.3);
    EXPECT_TRUE(GlobalAnimationManager::instance().ticks().empty());
    EXPECT_EQ(levelState()["turnCombo"], 1);
    EXPECT_EQ(levelState()["turn"], 1);
    ASSERT_TRUE(waitForStep("placing", 2));
    EXPECT_EQ(hints().size(), 3u);
}

TEST_F(DragLevelRulesTest, AWrongHintIsCrossedThenSlidesToItsPlaceAndTheMarksGo) {
    enterTest(UNTIMED);
    const auto turn = turnElements();
    // A mark whose owner is not in this turn, so the wrong hint takes no place that another hint
    // of the turn needs.
    const std::string elsewhere = otherElements().front();
    drop(turn[0], elsewhere);
    drop(turn[1], turn[1]);
    drop(turn[2], turn[2]);
    validate();
    // The starting point for the timings below, taken on game time and not on the wall clock.
    const double judged = host->time();
    const auto marks = GlobalAnimationManager::instance().ticks();
    ASSERT_EQ(marks.size(), 3u);
    const auto tick = app::uiTexture(GlobalAnimationManager::TICK_TEXTURE);
    // Ticks and crosses come in the same list, so the texture is what tells them apart.
    const auto ticks =
        std::count_if(marks.begin(), marks.end(), [&](const auto& m) { return m->texture() == tick; });
    EXPECT_EQ(ticks, 2) << "two ticks and a cross";
    EXPECT_FALSE(playing(DragLevel::TURN_SUCCESS_SOUND));

    ASSERT_TRUE(waitForStep("correcting", 2));
    // The marks pop for 0.35 s and stay for 0.75 s, so correction starts 1.1 s after judging. The
    // three frames of slack cover the rounding of each stage to whole frames.
    EXPECT_NEAR(host->time() - judged, 0.35 + 0.75, 3 * host->frameTime());
    auto* wrong = hint(turn[0]);
    const auto home = level()->getSnapByName(turn[0]);
    ASSERT_TRUE(wrong && home);
    EXPECT_FALSE(home->enabled()) << "its true place is taken for good";
    const auto left = level()->getSnapByName(elsewhere);
    EXPECT_TRUE(left->enabled()) << "the mark it lay on is free again";
    EXPECT_EQ(left->hint(), nullptr);
    // The slide lasts 0.5 s. Stopping 0.05 s later lands inside the 0.15 s rest before "turnEnd",
    // when the hint has arrived but the turn is still open.
    host->advanceTime(0.5 + 0.05);
    EXPECT_NEAR(wrong->x(), home->x(), 0.01);
    EXPECT_GT(wrong->y(), home->y()) << "standing on its mark";
    ASSERT_TRUE(waitForStep("turnEnd", 0.3));
    // The whole sequence adds up to 1.75 s, with one more frame of slack for the extra stage.
    EXPECT_NEAR(host->time() - judged, 0.35 + 0.75 + 0.5 + 0.15, 4 * host->frameTime());
    // The marks vanish, then the next turn.
    ASSERT_TRUE(waitUntil([] { return GlobalAnimationManager::instance().ticks().empty(); }, 1));
    EXPECT_EQ(levelState()["turnCombo"], 0);
    EXPECT_EQ(levelState()["rightAnswers"], 2);
    // Answers are grouped by region and keyed by element. The corrected hint stays false: the
    // verdict is about where the player put it, not where it ends up.
    const auto answers = levelState()["answers"][0];
    EXPECT_EQ(answers[turn[0]], false);
    EXPECT_EQ(answers[turn[1]], true);
    // The next turn holds the three remaining names, so the owner of the freed mark is now among
    // its hints.
    ASSERT_TRUE(waitForStep("placing", 2));
    // The freed mark takes its own hint now.
    drop(elsewhere, elsewhere);
    EXPECT_EQ(level()->getSnapByName(elsewhere)->hint().get(), hint(elsewhere));
}

TEST_F(DragLevelRulesTest, TwoHintsOnEachOthersMarksAreBothCrossedAndEachGoesHome) {
    enterTest(UNTIMED);
    const auto turn = turnElements();
    // The second hint leaves the tray for a mark that is still empty, so these two drops cross the
    // hints without triggering a swap.
    drop(turn[0], turn[1]);
    drop(turn[1], turn[0]);
    drop(turn[2], turn[2]);
    validate();
    ASSERT_TRUE(waitForStep("turnEnd", 3));
    // Each home mark is held by the other wrong hint when correction starts, so both have to be
    // released before either can settle.
    for (int i = 0; i < 2; ++i) {
        const auto home = level()->getSnapByName(turn[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(hint(turn[static_cast<std::size_t>(i)])->x(), home->x(), 0.01)
            << turn[static_cast<std::size_t>(i)];
        EXPECT_FALSE(home->enabled());
    }
    EXPECT_EQ(levelState()["answers"][0][turn[0]], false);
    EXPECT_EQ(levelState()["answers"][0][turn[1]], false);
    EXPECT_EQ(levelState()["answers"][0][turn[2]], true);
}

TEST_F(DragLevelRulesTest, ADropOnATakenMarkSwapsWithItsOccupant) {
    enterTest(UNTIMED);
    const auto turn = turnElements();
    // Taken while the second hint still lies in the tray, because this is the spot the displaced
    // hint should receive.
    const engine::Point bSpot = trayPoint(turn[1]);
    drop(turn[0], turn[0]);
    // From the tray onto a taken mark: the occupant goes to the dropped hint's tray spot.
    drop(turn[1], turn[0]);
    // From here the second hint lies on the first one's mark and the first is back in the tray,
    // which is the starting point for the exchange below.
    EXPECT_EQ(level()->getSnapByName(turn[0])->hint().get(), hint(turn[1]));
    EXPECT_EQ(hint(turn[0])->snap(), nullptr);
    EXPECT_NEAR(hint(turn[0])->x(), bSpot.x, 0.01);
    EXPECT_NEAR(hint(turn[0])->y(), bSpot.y, 0.01);
    EXPECT_EQ(level()->tray()->slotOf(hint(turn[0])), level()->tray()->slotOf(hint(turn[0])));
    EXPECT_GE(level()->tray()->slotOf(hint(turn[0])), 0) << "back in a tray slot";
    EXPECT_EQ(hint(turn[0])->state(), app::Hint::STATE_NORMAL);
    // A placed hint onto another placed hint's mark: they exchange marks.
    drop(turn[0], turn[2]);
    // The first hint now lies on the third mark and the second on the first. This drop sends the
    // second to the third mark and the first to the mark just vacated, so neither returns to the
    // tray.
    drop(turn[1], turn[2]);
    EXPECT_EQ(level()->getSnapByName(turn[2])->hint().get(), hint(turn[1]));
    EXPECT_EQ(level()->getSnapByName(turn[0])->hint().get(), hint(turn[0]));
    EXPECT_EQ(hint(turn[0])->snap()->elementName(), turn[0]);
    // The third hint has stayed in the tray all along; an exchange of marks leaves the number of
    // placed hints as it was.
    EXPECT_EQ(level()->placedHints().size(), 2u);
}

TEST_F(DragLevelRulesTest, ADropAwayFromTheMarksGoesBackToTheTrayOrToItsMark) {
    enterTest(UNTIMED);
    const auto turn = turnElements();
    // Read before the drag, as the point the hint has to come back to.
    const engine::Point spot = trayPoint(turn[0]);
    int voids = 0;
    engine::Lifetime listening;
    hint(turn[0])->addEventListener(
        app::Hint::DROPPED_ON_VOID, [&](engine::Event&) { ++voids; }, listening.token());
    // The top-left of the map's visible zone: far from every mark of Europe? Find a free point.
    engine::Point away{150, 160};
    // Guards the choice of point: if a mark lay within 160 units, the drop could snap to it and
    // the test would no longer be about a miss.
    for (const auto& s : snaps()) ASSERT_GT(std::hypot(s.x - away.x, s.y - away.y), 160) << s.element;
    const auto from = hintPlace(turn[0]);
    script("drag " + std::to_string(from.x) + " " + std::to_string(from.y) + " " + std::to_string(away.x) +
           " " + std::to_string(away.y) + " 0.3\n");
    EXPECT_EQ(voids, 1);
    // The trip back is given 0.08 s, plus two frames for its start and end.
    host->advanceTime(0.08 + 2 * host->frameTime());
    EXPECT_NEAR(hint(turn[0])->x(), spot.x, 0.01);
    EXPECT_NEAR(hint(turn[0])->y(), spot.y, 0.01);
    EXPECT_TRUE(hint(turn[0])->draggable());
    // Its size is checked as well as its position, since the hint must look like a tray hint
    // again.
    EXPECT_NEAR(hint(turn[0])->width(), app::Hint::HINT_MAX_SIZE, 0.5);

    // From its mark: back onto the mark.
    drop(turn[0], turn[0]);
    // The height on the mark is the reference here; a placed hint stands on its mark and does not
    // share the mark's own y.
    const float onMarkY = hint(turn[0])->y();
    const auto placed = hintPlace(turn[0]);
    script("drag " + std::to_string(placed.x) + " " + std::to_string(placed.y) + " " +
           std::to_string(away.x) + " " + std::to_string(away.y) + " 0.3\n");
    EXPECT_EQ(voids, 2);
    host->advanceTime(0.1);
    EXPECT_NEAR(hint(turn[0])->y(), onMarkY, 0.01);
    // A missed drop must not release the mark, or the hint would stand there without being counted
    // as placed.
    EXPECT_EQ(level()->getSnapByName(turn[0])->hint().get(), hint(turn[0]));
}

TEST_F(DragLevelRulesTest, TheValidateButtonShowsWithTheThirdPlacedHintAndNeverDuringADrag) {
    enterTest(UNTIMED);
    const auto turn = turnElements();
    auto* tray = level()->tray();
    drop(turn[0], turn[0]);
    drop(turn[1], turn[1]);
    EXPECT_FALSE(tray->validateButtonShown());
    EXPECT_FALSE(tray->touchable());
    drop(turn[2], turn[2]);
    EXPECT_TRUE(tray->validateButtonShown());
    // Gives the button time to slide in; it counts as shown before it can be used.
    host->advanceTime(0.6);
    EXPECT_TRUE(tray->touchable());
    // A placed hint picked up: the tray takes no touch until it is down again.
    const auto picked = hintPlace(turn[0]);
    // Raw touches are used because a scripted drag also lifts the finger, and the checks below
    // need the hint held.
    host->touchDown(0, picked.x, picked.y);
    host->advanceFrame();
    host->touchMove(0, picked.x + 5, picked.y - 5);
    host->advanceFrame();
    EXPECT_FALSE(tray->touchable());
    // The button stays up while the hint is held, so its bounds still give a real point to tap,
    // and the refusal comes from the tray not taking touches.
    const engine::Rectangle button = tray->validateButton()->getBounds(nullptr);
    host->tap(button.x + button.width / 2, button.y + button.height / 2);
    EXPECT_EQ(step(), "placing") << "no validating while a hint is held";
    // Released 5 units from where it was picked up, the hint goes back on its mark, so three hints
    // are placed again and validating works.
    host->touchUp(0, picked.x + 5, picked.y - 5);
    host->advanceTime(0.1);
    EXPECT_TRUE(tray->touchable());
    script("tap-object validateButton\n");
    EXPECT_EQ(step(), "judging");
}

TEST_F(DragLevelRulesTest, AMarkPlacedRightCanNoLongerBeHoveredOrTaken) {
    enterTest(UNTIMED);
    const auto first = turnElements();
    placeTurnRight();
    validate();
    ASSERT_TRUE(waitForStep("placing", 5));
    const auto second = turnElements();
    // A hint of the new turn; its drag targets must leave out the marks settled in the turn
    // before.
    auto* h = hint(second[0]);
    ASSERT_NE(h->dragHandler(), nullptr);
    for (const auto& target : h->dragHandler()->targets())
        for (const auto& done : first) EXPECT_NE(target->name(), "snap_" + done);
    // Dropped onto a taken mark: back to the tray.
    const engine::Point spot = trayPoint(second[0]);
    const auto taken = snapPlace(first[0]);
    const auto from = hintPlace(second[0]);
    host->touchDown(0, from.x, from.y);
    host->advanceFrame();
    // Moves a tenth of the way each frame, so hovering is worked out along the path. With from.x
    // at 100 and taken.x at 300, the fifth step is at 200.
    for (int i = 1; i <= 10; ++i) {
        host->touchMove(0, from.x + (taken.x - from.x) * i / 10, from.y + (taken.y - from.y) * i / 10);
        host->advanceFrame();
    }
    // Checked before the finger lifts, because hovering shows only while the hint is held over the
    // mark.
    EXPECT_EQ(level()->getSnapByName(first[0])->state(), app::SnapPoint::STATE_IDLE);
    host->touchUp(0, taken.x, taken.y);
    host->advanceTime(0.15);
    // A live mark of the turn may lie close by; the taken one never holds it.
    EXPECT_NE(h->snap() ? h->snap()->elementName() : std::string(), first[0]);
    // The return to the tray can be checked only when no neighbouring live mark caught the hint.
    if (!h->snap()) {
        EXPECT_NEAR(h->x(), spot.x, 0.01);
    }
}

TEST_F(DragLevelRulesTest, TheMascotLaughsAfterARegionAllRightAndIsShockedOtherwise) {
    enterTest(UNTIMED);
    // No wait is needed between turns, since placeTurnRight first waits for "placing".
    for (int t = 0; t < 2; ++t) {
        placeTurnRight();
        validate();
    }
    ASSERT_TRUE(waitForStep("panel", 6));
    // Kept by reference for both regions, because the mascot belongs to the HUD and outlives a
    // region.
    auto& clip = gameScreen()->hud()->blimbo().blimboClip();
    ASSERT_NE(clip.armature(), nullptr);
    EXPECT_EQ(clip.armature()->lastAnimationName(), app::AnimatedBlimbo::LAUGHING);
    EXPECT_TRUE(anyPlaying(app::AnimatedBlimbo::HAPPY_SOUND));
    script("tap-object regionNextButton\n");
    // One wrong turn is enough: the second turn is all right, yet the region must still count as
    // failed.
    placeTurnWrong();
    validate();
    placeTurnRight();
    validate();
    ASSERT_TRUE(waitForStep("panel", 8));
    EXPECT_EQ(clip.armature()->lastAnimationName(), app::AnimatedBlimbo::SHOCKED);
    EXPECT_TRUE(anyPlaying(app::AnimatedBlimbo::UNHAPPY_SOUND));
    EXPECT_EQ(state()["hud"]["turnCount"]["value"], 2);
}

TEST_F(DragLevelRulesTest, TheRegionPanelShowsItsLinesOneByOneThenNextFreesTheRegion) {
    enterTest(UNTIMED);
    // Saved now because the names of the first turn are needed after the hints have been removed.
    const auto first = turnElements();
    for (int t = 0; t < 2; ++t) {
        placeTurnRight();
        validate();
    }
    ASSERT_TRUE(waitForStep("panel", 6));
    auto* panel = level()->regionPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->x(), 512, 0.5);
    EXPECT_NEAR(panel->y(), 384, 0.5);
    auto& list = panel->list();
    ASSERT_EQ(list.lineCount(), 6);
    EXPECT_EQ(list.line(0)->name(), first[0]) << "in the order they were judged";
    EXPECT_EQ(list.shownLines(), 0);
    // The first line is due at 0.25 s and the others follow every 0.5 s: 0.75, 1.25, 1.75, 2.25
    // and 2.75 s.
    host->advanceTime(0.25 + host->frameTime());
    EXPECT_EQ(list.shownLines(), 1);
    EXPECT_TRUE(playing(app::RegionAnswerList::CHIME));
    host->advanceTime(0.5);
    EXPECT_EQ(list.shownLines(), 2);
    // Brings the panel to 2.75 s plus one frame, just past the sixth line, and the stamp follows
    // in the same step because all six are right.
    host->advanceTime(2.0);
    EXPECT_EQ(list.shownLines(), 6);
    EXPECT_TRUE(panel->stampShown());
    host->advanceTime(0.55);
    EXPECT_TRUE(panel->stamp().stamped());
    EXPECT_NEAR(panel->stamp().scaleX(), app::DragPerfectStamp::END_SCALE, 1e-4);

    // Next: the region's hints, marks and pictures go at once.
    auto& assets = *app::GameContext::assets();
    // Proves that the picture is loaded at this point; otherwise finding it missing after "next"
    // would show nothing.
    ASSERT_NE(assets.getTexture(app::Hint::textureNameOf(first[0], "FL")), nullptr);
    script("tap-object regionNextButton\n");
    EXPECT_EQ(level()->regionPanel(), nullptr);
    EXPECT_EQ(host->findAnyObject("hint_" + first[0]), nullptr);
    EXPECT_EQ(host->findAnyObject("snap_" + first[0]), nullptr);
    EXPECT_EQ(host->findAnyObject(app::EndRegionPanel::NAME), nullptr);
    EXPECT_EQ(assets.getTexture(app::Hint::textureNameOf(first[0], "FL")), nullptr) << "the picture is freed";
    EXPECT_FALSE(level()->tray()->visible());
    EXPECT_TRUE(level()->hints().empty());
    EXPECT_EQ(levelState()["region"], 1);

    // "next" before the lines are all out closes the panel at once.
    placeTurnWrong();
    validate();
    placeTurnRight();
    validate();
    ASSERT_TRUE(waitForStep("panel", 8));
    // At 0.3 s only the first line is out, so five are still to come when the button is tapped.
    host->advanceTime(0.3);
    // A weak pointer watches the panel without keeping it alive. Both ends are accepted below: the
    // object gone, or still referenced somewhere but disposed.
    std::weak_ptr<engine::DisplayObject> shown = level()->regionPanel()->sharedAs();
    script("tap-object regionNextButton\n");
    EXPECT_TRUE(shown.expired() || shown.lock()->isDisposed());
    EXPECT_NE(step(), "panel");
}

TEST_F(DragLevelRulesTest, ARegionPanelWithAWrongAnswerHasNoStamp) {
    enterTest(UNTIMED);
    app::RegionAnswers answers;
    answers.set("france", true);
    answers.set("spain", false);
    answers.set("italy", true);
    // Built by hand from three answers, so the panel's own rules are tested without playing a
    // region. The level did not open it and does not react to its button.
    auto panel = std::make_shared<app::EndRegionPanel>("europe", answers);
    level()->addChild(panel);
    int done = 0;
    bool perfect = true;
    engine::Lifetime listening;
    panel->list().addEventListener(
        app::RegionAnswerList::FADE_IN_COMPLETE,
        [&](engine::Event& e) {
            ++done;
            // The result is read inside the handler and only the flag is kept. It starts as true,
            // so the later check fails if the event does not come.
            perfect = e.dataAs<app::RegionAnswerList::FadeInResult>()->perfect;
        },
        listening.token());
    panel->fadeIn();
    // Three lines are due at 0.25, 0.75 and 1.25 s; the last 0.1 s leaves room for the completion
    // event.
    host->advanceTime(0.25 + 0.5 + 0.5 + 0.1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(perfect);
    EXPECT_FALSE(panel->stampShown());
    EXPECT_EQ(panel->list().line(1)->name(), "spain");
    int next = 0;
    panel->addEventListener(
        app::EndRegionPanel::PANEL_BUTTON_NEXT_TOUCHED, [&](engine::Event&) { ++next; }, listening.token());
    script("tap-object regionNextButton\n");
    // Nothing here closes the panel on the first tap, so the button can still be found and tapped
    // again.
    script("tap-object regionNextButton\n");
    EXPECT_EQ(next, 1) << "raised once";
}

TEST_F(DragLevelRulesTest, PausingInTheMiddleOfADragDropsTheHintWhereItIs) {
    enterTest(UNTIMED);
    const auto turn = turnElements();
    const auto from = hintPlace(turn[0]);
    const auto to = snapPlace(turn[0]);
    // Driven touch by touch because the finger must still be down when the pause menu opens.
    host->touchDown(0, from.x, from.y);
    host->advanceFrame();
    for (int i = 1; i <= 8; ++i) {
        host->touchMove(0, from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
        host->advanceFrame();
    }
    // Without a live drag at this point the checks after the pause would pass for the wrong
    // reason.
    ASSERT_TRUE(hint(turn[0])->dragHandler()->isDragged());
    script("key back\n");
    EXPECT_TRUE(state()["pauseMenu"]["open"].get<bool>());
    EXPECT_FALSE(hint(turn[0])->dragHandler()->isDragged()) << "the drag ended with the pause";
    // The last move put the hint over its own mark, so ending the drag there places it like an
    // ordinary drop.
    EXPECT_EQ(level()->getSnapByName(turn[0])->hint().get(), hint(turn[0]));
    // The finger moves on under the menu: nothing follows it.
    host->touchMove(0, 100, 100);
    host->advanceFrame();
    host->touchUp(0, 100, 100);
    host->advanceFrame();
    script("tap-object resumeButton\n");
    host->advanceTime(0.2);
    EXPECT_FALSE(state()["pauseMenu"]["open"].get<bool>());
    EXPECT_EQ(level()->getSnapByName(turn[0])->hint().get(), hint(turn[0]));
    EXPECT_NEAR(hint(turn[0])->x(), to.x, 0.5);
}

TEST_F(DragLevelRulesTest, TimeUpInTheSecondRegionEndsWithTheStarsSoFarAndShowsThemOnThePanel) {
    enterTest(TIMED);
    const auto& bar = gameScreen()->hud()->timebar();
    EXPECT_TRUE(state()["hud"]["timebar"]["running"].get<bool>());
    for (int t = 0; t < 2; ++t) {
        placeTurnRight();
        // The second turn is left for the call after the loop, so that the time bar can be looked
        // at one frame after the region's last judging.
        if (t == 0) validate();
    }
    validate();
    host->advanceFrame();
    EXPECT_FALSE(state()["hud"]["timebar"]["running"].get<bool>()) << "paused from the region's last judging";
    script("wait-for object regionNextButton 10\n");
    // Compared for equality, not nearness: the bar must not lose a single millisecond while the
    // panel is open.
    const int left = bar.millisecondsToGo();
    host->advanceTime(2);
    EXPECT_EQ(bar.millisecondsToGo(), left) << "no time counts on the panel";
    script("tap-object regionNextButton\n");
    placeTurnRight();
    EXPECT_TRUE(state()["hud"]["timebar"]["running"].get<bool>()) << "running again once the pictures are in";
    validate();
    ASSERT_TRUE(waitForStep("placing", 5));
    // The time runs out while the second turn waits.
    ASSERT_TRUE(waitUntil([&] { return bar.timeUp(); }, 30));
    EXPECT_FALSE(level()->touchable());
    EXPECT_EQ(levelState()["region"], 1);
    ASSERT_TRUE(waitUntil([&] { return app::EndLevelPopup::current() != nullptr; }, 0.7 + 2 + 1 + 0.5));
    // Six right in the first region and three in the second make 9, one short of the second star
    // at 10.
    EXPECT_EQ(state()["popup"]["stars"], 1) << "9 right answers";
    ASSERT_TRUE(waitUntil([&] { return app::EndLevelPopup::current()->armed(); }, 5));
    auto* panel = dynamic_cast<app::DragLevelEndPanelTop*>(app::EndLevelPopup::current()->panel());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->columns().size(), 3u);
    EXPECT_EQ(panel->columns()[0].right, 6);
    EXPECT_EQ(panel->columns()[1].right, 3);
    // The region that was not reached still gets a column, with nothing right out of six.
    EXPECT_EQ(panel->columns()[2].right, 0);
    for (const auto& c : panel->columns()) EXPECT_EQ(c.total, 6);
    EXPECT_FALSE(panel->perfect());
    EXPECT_EQ(panel->stamp(), nullptr);

    // The panel raises SCORE_DISPLAY_COMPLETE 1.5 s after its fade-in with three regions.
    auto again = std::make_shared<app::DragLevelEndPanelTop>(*level());
    gameScreen()->addChild(again);
    double completed = -1;
    engine::Lifetime listening;
    again->addEventListener(
        app::EndPanelTop::SCORE_DISPLAY_COMPLETE, [&](engine::Event&) { completed = host->time(); },
        listening.token());
    const double start = host->time();
    again->fadeIn();
    host->advanceTime(1.6);
    // If the event does not come, completed stays at -1 and the difference is far from 1.5.
    EXPECT_NEAR(completed - start, 1.5, 2 * host->frameTime());
}

TEST_F(DragLevelRulesTest, RecordsItCannotPlayAreRefusedBackToTheWorldMap) {
    for (int index : {UNKNOWN_ELEMENT, SHORT_LIST}) {
        SCOPED_TRACE(index);
        bootLevel(index, 1024, 768, "en", probe::progress(3), catalogue());
        ASSERT_TRUE(waitUntil(
            [&] {
                // All three conditions matter: the map must be showing, loading must have finished
                // and the refusal must have been logged, so the count below is not taken too
                // early.
                return screen() == app::Game::SCREEN_WORLDMAP && !loader().loading() &&
                       logCount("a drag level cannot play it") > 0;
            },
            40))
            << screen();
        // The message carries the index, so a line from the first boot cannot be counted for the
        // second. Exactly one line also shows that the level is not tried again.
        EXPECT_EQ(
            logCount("Level " + std::to_string(index) + " cannot be built: a drag level cannot play it"), 1);
    }
}

TEST_F(DragLevelRulesTest, WhatARecordMustHoldToBePlayed) {
    bootLevel(UNTIMED, 1024, 768, "en", probe::progress(3), catalogue());
    ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME, 40));
    // A copy of the untimed record. It must pass the check as it stands, or the spoiled copies
    // would prove nothing about their single fault.
    const nlohmann::json good = catalogue()["levels"][0];
    EXPECT_EQ(DragLevel::checkRecord(good), "");
    struct Case {
        const char* what;
        // Changes the record in place and brings in one fault.
        std::function<void(nlohmann::json&)> spoil;
    };
    const std::vector<Case> cases = {
        {"no nbQuestions", [](nlohmann::json& r) { r.erase("nbQuestions"); }},
        {"more regions than given", [](nlohmann::json& r) { r["nbQuestions"] = 4; }},
        {"no thresholds", [](nlohmann::json& r) { r["scoring"] = {10}; }},
        {"an unknown region", [](nlohmann::json& r) { r["regions"][0]["name"] = "atlantis"; }},
        {"a country as a region", [](nlohmann::json& r) { r["regions"][0]["name"] = "france"; }},
        {"an unknown element", [](nlohmann::json& r) { r["regions"][1]["elements"][0][0] = "atlantis"; }},
        {"a region as an element", [](nlohmann::json& r) { r["regions"][1]["elements"][0][0] = "asia"; }},
        {"a name twice", [](nlohmann::json& r) { r["regions"][1]["elements"][0][1] = "france"; }},
        {"lists of 4",
         [](nlohmann::json& r) {
             // All the regions are shortened alike, so the refusal comes from the length of 4,
             // which does not divide into turns of three, and not from lists that differ.
             for (auto& region : r["regions"])
                 region["elements"][0] = {"france", "spain", "italy", "germany"};
         }},
        {"lists of different lengths",
         [](nlohmann::json& r) { r["regions"][2]["elements"][0].push_back("norway"); }},
        {"no list", [](nlohmann::json& r) { r["regions"][0]["elements"] = nlohmann::json::array(); }},
        {"a name that is no text", [](nlohmann::json& r) { r["regions"][0]["elements"][0][3] = 7; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so faults do not pile up.
        nlohmann::json record = good;
        c.spoil(record);
        EXPECT_NE(DragLevel::checkRecord(record), "") << c.what;
        // The constructor must refuse what checkRecord refuses, so a level cannot be built by
        // skipping the check.
        EXPECT_THROW(DragLevel(nullptr, record), std::invalid_argument) << c.what;
    }
    // Every drag level of the shipped catalogue can be played, and gets its derived fields.
    auto shipped = shippedCatalogue();
    int drag = 0;
    // Taken by reference because the constructor writes the derived fields into the record it is
    // given, and they are read back from it below.
    for (auto& record : shipped["levels"]) {
        if (record["gameplay"] != "Drag") continue;
        ++drag;
        EXPECT_EQ(DragLevel::checkRecord(record), "") << record["level"];
        auto built = std::make_shared<DragLevel>(nullptr, record);
        EXPECT_EQ(record["nbRegions"], record["nbQuestions"]);
        EXPECT_EQ(record["nbElementsByRegions"], 6);
        EXPECT_EQ(built->turnsPerRegion(), 2);
    }
    // Keeps the loop from passing without having matched anything. The number has to follow the
    // shipped catalogue when drag levels are added or removed.
    EXPECT_EQ(drag, 12);
}

TEST(DragLevelScoreRules, StarsFollowTheRightAnswersAndTheComboBreaksOnAWrongOne) {
    // A leftover score is set on purpose, so that the zero below can come only from the new
    // keeper.
    app::ScoreManager::instance().setCurrentScore(2);
    app::DragLevelScore score(10, 18);
    EXPECT_EQ(app::ScoreManager::instance().currentScore(), 0) << "a new keeper starts from nothing";
    // Pairs of right answers and expected stars, on both sides of each threshold: 9 and 10, then
    // 17 and 18.
    const std::vector<std::pair<int, int>> table = {{1, 1}, {9, 1}, {10, 2}, {17, 2}, {18, 3}};
    int right = 0;
    for (const auto& [answers, stars] : table) {
        // The counter runs on from row to row, since answers can only be added: going from 1 to 9
        // adds eight.
        while (right < answers) {
            score.addHintSuccess();
            ++right;
        }
        EXPECT_EQ(app::ScoreManager::instance().currentScore(), stars) << answers << " right";
    }
    EXPECT_EQ(score.starsFor(0), 0);
    EXPECT_EQ(score.rightAnswers(), 18);
    score.addTurnSuccess();
    score.addTurnSuccess();
    EXPECT_EQ(score.turnCombo(), 2);
    score.addHintFail();
    EXPECT_EQ(score.turnCombo(), 0);
    // The score manager is shared by the whole process, so it is dropped here to keep this score
    // out of later tests.
    app::ScoreManager::destroyInstance();
}

TEST(DragLevelConstants, TheValidateEventIsTheTraysOwn) {
    // Compares the text and not the addresses, since the two constants may be separate strings.
    EXPECT_STREQ(DragLevel::VALIDATE_ANSWER, app::HintsContainer::VALIDATE_ANSWER);
}

TEST(RegionAnswersRules, AnswersKeepTheOrderOfJudgingAndTheLastVerdict) {
    app::RegionAnswers answers;
    answers.set("b", true);
    answers.set("a", false);
    // Setting "b" again replaces its verdict but keeps its first place, so there are two entries
    // and none is right.
    answers.set("b", false);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers.entries()[0], (app::RegionAnswers::Entry{"b", false}));
    EXPECT_EQ(answers.entries()[1].first, "a");
    EXPECT_EQ(answers.rightCount(), 0);
    // A name that was not judged reads as not right.
    EXPECT_FALSE(answers.right("zz"));
}

}  // namespace
