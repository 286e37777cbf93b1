// Where the quiz's pieces lie: on 4:3 and wide stages at both texture scales, in English and Chinese,
// the clue row stays in the bubble, and the bubble, the clue row and the answers never overlap one
// another nor the HUD; every country's name fits its button in all five languages.
#include "QuizzFixture.h"

#include "app/display/ButtonRoundPause.h"
#include "app/game/display/Hint.h"
#include "app/game/geography/Geography.h"
#include "app/game/levels/quizz_level/QuestionBubble.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"

#include "framework/utils/T.h"

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include <cmath>

namespace {

// One screen to lay the quiz out on. The scale is the SCALE_FACTOR the game is expected to settle
// on for that size, not a setting handed to it: 1024x768 expects 1, 512x384 expects 0.5.
struct Shape {
    int width, height;
    const char* lang;
    float scale;
};

// Gives a test its suffix, such as "en_1024x768". gtest wants unique names in a suite and the
// scale is left out, so two shapes must differ in language or size.
std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
    return std::string(info.param.lang) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

// The comparisons are strict, so boxes that merely touch do not overlap: one ending at x = 100 and
// one starting at x = 100 are apart.
bool overlap(const engine::Rectangle& a, const engine::Rectangle& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}
std::string text(const engine::Rectangle& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}
// Half a unit of slack on each side absorbs rounding: in an outer box from 0 to 100, an inner one
// from -0.5 to 100.5 still counts as inside.
bool inside(const engine::Rectangle& inner, const engine::Rectangle& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.right() <= outer.right() + 0.5f &&
           inner.bottom() <= outer.bottom() + 0.5f;
}

class QuizzLayoutTest : public QuizzFixture, public ::testing::WithParamInterface<Shape> {};

TEST_P(QuizzLayoutTest, TheBubbleTheCluesAndTheAnswersLieApart) {
    const Shape shape = GetParam();
    // Long capitals and long names, and the time bar of a timed level over them.
    enterLevel(quizz::quizLevel({"brunei", "saint_vincent_and_the_grenadines", "andorra", "united_states",
                                 "central_african_republic", "portugal"},
                                6, 600000),
               shape.width, shape.height, shape.lang);
    EXPECT_FLOAT_EQ(state()["global"]["SCALE_FACTOR"].get<float>(), shape.scale);
    // The stage's size comes from the game's state, since the size in the shape is only what the
    // level was entered with.
    const float w = state()["global"]["STAGE_WIDTH"], h = state()["global"]["STAGE_HEIGHT"];
    const engine::Rectangle stage{0, 0, w, h};
    // Six names and six questions, so the long names get their turn whatever order they are drawn
    // in; the trace tells which country a failure belongs to.
    for (int q = 0; q < 6; ++q) {
        ASSERT_TRUE(waitForAnswers());
        SCOPED_TRACE(levelState()["country"].get<std::string>());
        app::QuestionBubble& bubble = *quiz()->bubble();
        const engine::Rectangle bg = bubble.bg().getBounds(nullptr);
        ASSERT_NE(bubble.row(), nullptr);
        // Every box here is taken with getBounds(nullptr), so they share one space and can be
        // compared directly.
        const engine::Rectangle row = bubble.row()->getBounds(nullptr);
        EXPECT_TRUE(inside(row, bg)) << "row " << text(row) << " bubble " << text(bg);
        EXPECT_TRUE(inside(bg, stage)) << text(bg);
        std::vector<engine::Rectangle> answers;
        for (int i = 0; i < 3; ++i) answers.push_back(quiz()->answerButton(i)->getBounds(nullptr));
        EXPECT_FALSE(overlap(row, answers[0])) << "row " << text(row) << " answer0 " << text(answers[0]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(overlap(bg, answers[i]))
                << "bubble " << text(bg) << " answer" << i << " " << text(answers[i]);
            EXPECT_TRUE(inside(answers[i], stage)) << text(answers[i]);
            // Starting j at i + 1 compares each pair once: 0 with 1, 0 with 2, then 1 with 2.
            for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(overlap(answers[i], answers[j]));
        }
        // The HUD around them.
        const engine::Rectangle pause = hud()->pauseButton().getBounds(nullptr);
        const engine::Rectangle bar = hud()->timebar().getBounds(nullptr);
        const engine::Rectangle turns = hud()->turnCount().getBounds(nullptr);
        // The round pause button: its circle keeps clear of the bubble's box.
        const float radius = std::min(pause.width, pause.height) / 2;
        const float cx = pause.x + pause.width / 2, cy = pause.y + pause.height / 2;
        // How far the circle's centre lies outside the bubble along x, and 0 when it lies between
        // its sides. With a bubble from 100 to 300, a centre at 60 gives 40, at 200 gives 0 and at
        // 320 gives 20.
        const float dx = std::max({bg.x - cx, 0.0f, cx - bg.right()});
        const float dy = std::max({bg.y - cy, 0.0f, cy - bg.bottom()});
        // The straight distance to the nearest point of the box. Near a corner this allows what a
        // box test would refuse: dx = 30 and dy = 40 make 50, clear of a radius of 45.
        EXPECT_GT(std::hypot(dx, dy), radius) << "pause " << text(pause) << " bubble " << text(bg);
        EXPECT_FALSE(overlap(bar, bg)) << "time bar " << text(bar) << " bubble " << text(bg);
        for (const auto& a : answers) EXPECT_FALSE(overlap(turns, a)) << text(turns);
        // The clues read at a good size, each within the row.
        for (const auto& clue : bubble.clues()) {
            const engine::Rectangle c = clue->getBounds(nullptr);
            EXPECT_TRUE(inside(c, row));
            EXPECT_GE(c.height, 20) << clue->elementName();
        }
        // The right answer moves the quiz on; without it the next round would measure this same
        // question again.
        ASSERT_TRUE(host->tapObject(answerName(true)));
    }
}

// English runs on all five sizes and Chinese on three of them, with both scales in each language.
INSTANTIATE_TEST_SUITE_P(Screens, QuizzLayoutTest,
                         ::testing::Values(Shape{1024, 768, "en", 1}, Shape{512, 384, "en", 0.5f},
                                           Shape{1136, 640, "en", 1}, Shape{480, 270, "en", 0.5f},
                                           Shape{480, 320, "en", 0.5f}, Shape{1024, 768, "zh", 1},
                                           Shape{480, 270, "zh", 0.5f}, Shape{1136, 640, "zh", 1}),
                         shapeName);

class QuizzNamesTest : public QuizzFixture {};

TEST_F(QuizzNamesTest, EveryCountrysNameFitsItsButtonInAllFiveLanguages) {
    enter(quizz::FIRST_QUIZ_LEVEL);
    auto& t = framework::T::instance();
    for (const char* lang : {"en", "es", "fr", "pt", "zh"}) {
        SCOPED_TRACE(lang);
        t.setLanguage(lang);
        // Stops here if the language was not taken, as the names measured below would then be
        // those of another one.
        ASSERT_EQ(t.userLanguage(), lang);
        // A button built by hand after the switch and never put on the stage: its label alone is
        // measured, name after name.
        app::AnswerOption button(0);
        engine::TextField& label = button.labelField();
        // Starts at the full size, so only names that had to shrink are recorded. If none did, the
        // name stays empty and the size check passes.
        float smallest = app::AnswerOption::TEXT_SIZE;
        std::string smallestName;
        for (const auto& country : app::Geography::instance().countries()) {
            button.setAnswer(country.name);
            // The key itself on the button means that the lookup found no translation.
            ASSERT_NE(label.text(), country.name) << "no translation for " << country.name;
            const engine::Rectangle box{0, 0, label.fieldWidth(), label.fieldHeight()};
            const engine::Rectangle drawn = label.textBounds();
            EXPECT_TRUE(inside(drawn, box)) << country.name << " " << text(drawn) << " in " << text(box);
            const std::string joined = [&] {
                std::string all;
                for (const auto& line : label.lines()) all += line;
                return all;
            }();
            // Every letter shown: auto-scaling shrinks, it never cuts.
            std::string wanted = label.text();
            // Spaces are dropped on both sides because a line break may swallow one: the lines
            // "United" and "States" join to "UnitedStates", which must match "United States".
            std::erase(wanted, ' ');
            std::string shown = joined;
            std::erase(shown, ' ');
            EXPECT_EQ(shown, wanted) << country.name;
            // Strictly smaller, so among names of equal size the first one is reported.
            if (label.effectiveFontSize() < smallest) {
                smallest = label.effectiveFontSize();
                smallestName = country.name;
            }
        }
        // Checked once per language, after all the countries, so that the message names the worst
        // case.
        EXPECT_GE(smallest, 18) << "the smallest name, " << smallestName << ", reads too small";
    }
}

}  // namespace
