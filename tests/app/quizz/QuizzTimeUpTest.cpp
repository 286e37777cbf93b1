// Time up in a timed quiz: while the clues fade in, in the middle of a judgement (time runs again after a
// pause), and during a later question; what stops, what goes, and where the map ends.
#include "QuizzFixture.h"

#include "app/display/EndLevelPopup.h"
#include "app/game/display/Zoom.h"
#include "app/game/levels/quizz_level/QuestionBubble.h"
#include "app/game/levels/quizz_level/QuizzLevelEndPanelTop.h"
#include "app/game/ui/TimeBar.h"
#include "app/screens/pause/PauseMenu.h"

#include "engine/text/TextField.h"
#include "app/support/TestOwner.h"

using app::QuizzLevel;

namespace {

class QuizzTimeUpTest : public QuizzFixture {
protected:
    app::TimeBar& timebar() { return hud()->timebar(); }
    /// The map's place and scale in the world view, as first laid out.
    struct View {
        float x, y, scale;
    };
    View view() const {
        const app::Map& m = *gameScreen()->map();
        return {m.x() - m.pivotX() * m.scaleX(), m.y() - m.pivotY() * m.scaleY(), m.scaleX()};
    }
    static void expectSameView(const View& a, const View& b) {
        EXPECT_NEAR(a.x, b.x, 0.5f);
        EXPECT_NEAR(a.y, b.y, 0.5f);
        EXPECT_NEAR(a.scale, b.scale, 1e-4f);
    }
    bool anyAnswerShown() const {
        for (int i = 0; i < 3; ++i)
            if (host->findVisibleObject("answer" + std::to_string(i))) return true;
        return false;
    }
};

TEST_F(QuizzTimeUpTest, TimeRunningOutWhileTheCluesFadeInTakesTheBubbleAndTheButtonsAway) {
    enterLevel(quizz::quizLevel(quizz::europe(), 10, 1000));
    ASSERT_TRUE(waitUntil([&] { return step() == "showing"; }, 10));
    ASSERT_TRUE(waitUntil([&] { return timebar().timeUp(); }, 3));
    EXPECT_EQ(step(), "closing");
    EXPECT_EQ(phase(), "closing");
    EXPECT_EQ(quiz()->answerButton(0), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(host->findAnyObject("answer" + std::to_string(i)), nullptr);
    EXPECT_FALSE(quiz()->touchable());
    app::QuestionBubble* bubble = quiz()->bubble();
    ASSERT_NE(bubble, nullptr);
    host->advanceTime(QuizzLevel::BUBBLE_FADE_DURATION + 0.05);
    EXPECT_FALSE(bubble->visible());
    EXPECT_TRUE(bubble->clues().empty()) << "the clues went with the bubble";
    // From now to the lose screen no answer ever shows.
    bool shown = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            shown = shown || anyAnswerShown();
            return screen() == app::Game::SCREEN_LOSE;
        },
        10));
    EXPECT_FALSE(shown);
    EXPECT_EQ(state()["progress"]["levels"][0]["score"], 0);
}

TEST_F(QuizzTimeUpTest, TimeUpInTheMiddleOfAJudgementStopsTheCorrectionAndKeepsTheAnswer) {
    enterLevel(quizz::quizLevel(quizz::europe(), 10, 5000));
    const View world = (waitUntil([&] { return step() == "loading"; }), view());
    answer(true);
    ASSERT_EQ(step(), "judging");
    EXPECT_FALSE(timebar().running()) << "an answer stops the clock";
    const std::string country = levelState()["country"];
    // A pause now: the HUD's resume starts the bar again, and the time left runs out mid-judgement.
    ASSERT_TRUE(host->tapObject("pauseButton"));
    ASSERT_TRUE(waitUntil([&] { return host->findObject("resumeButton") != nullptr; }, 2));
    ASSERT_TRUE(host->tapObject("resumeButton"));
    ASSERT_TRUE(waitUntil([&] { return !app::GameContext::paused(); }, 2));
    bool blinked = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            blinked = blinked || host->findAnyObject(country + "_highlight");
            return timebar().timeUp();
        },
        4));
    ASSERT_EQ(step(), "closing") << "time up while judging";
    const bool blinkedBefore = blinked;
    EXPECT_EQ(quiz()->answerButton(0), nullptr);
    // Nothing of the correction shows any more (the blink included, when it had not begun), and no
    // next question comes.
    bool answers = false;
    int ended = 0;
    quiz()->addEventListener(app::Level::END_LEVEL, [&](engine::Event&) { ++ended; }, testOwner());
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!blinkedBefore) blinked = blinked || host->findAnyObject(country + "_highlight");
            answers = answers || anyAnswerShown();
            return phase() == "popup";
        },
        10));
    EXPECT_FALSE(answers);
    if (!blinkedBefore) {
        EXPECT_FALSE(blinked) << "the blink of a correction cut short";
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(quiz()->questionCounter(), 1);
    EXPECT_EQ(state()["popup"]["stars"], 1) << "the answer given counts";
    auto* panel = dynamic_cast<app::QuizzLevelEndPanelTop*>(gameScreen()->popup()->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rightAnswers(), 1);
    EXPECT_EQ(panel->questions(), 10);
    EXPECT_FALSE(panel->perfect());
    expectSameView(view(), world);
}

TEST_F(QuizzTimeUpTest, TimeUpDuringALaterQuestionLeavesTheWorldWhereItWas) {
    enterLevel(quizz::quizLevel(quizz::europe(), 10, 5000));
    ASSERT_TRUE(waitUntil([&] { return step() == "loading"; }, 10));
    const View world = view();
    answer(false);
    // The second question: its clues appear and the time left runs out.
    ASSERT_TRUE(waitUntil([&] { return quiz()->questionCounter() == 2 && step() == "showing"; }, 10));
    expectSameView(view(), world);
    ASSERT_TRUE(waitUntil([&] { return timebar().timeUp(); }, 5));
    EXPECT_EQ(quiz()->questionCounter(), 2);
    // The last view before the lose screen replaces the game screen.
    std::optional<View> atEnd;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (gameScreen() && gameScreen()->map()) atEnd = view();
            return screen() == app::Game::SCREEN_LOSE;
        },
        10));
    // The closing zoom-out of a map already showing the world leaves it in place.
    ASSERT_TRUE(atEnd.has_value());
    expectSameView(*atEnd, world);
}

TEST_F(QuizzTimeUpTest, TheClockRunsOnlyWhileAQuestionIsOnScreen) {
    enterLevel(quizz::quizLevel(quizz::europe(), 10, 60000));
    ASSERT_TRUE(waitUntil([&] { return step() == "loading" || step() == "showing"; }, 10));
    // Paused as soon as play starts, until the first question shows.
    ASSERT_TRUE(waitUntil([&] { return step() == "showing"; }, 5));
    EXPECT_TRUE(timebar().running());
    answer(true);
    const int left = timebar().millisecondsToGo();
    ASSERT_TRUE(waitUntil([&] { return quiz()->questionCounter() == 2 && step() == "showing"; }, 10));
    // The frame that showed the question counted already.
    EXPECT_NEAR(timebar().millisecondsToGo(), left, 1000 * host->frameTime() + 1)
        << "no time runs during the correction and the loading";
}

}  // namespace
