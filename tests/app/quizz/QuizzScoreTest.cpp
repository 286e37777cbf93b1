// The quiz's score keeper: stars from the record's thresholds after every right answer, and the combo.
#include "app/game/ScoreManager.h"
#include "app/game/levels/quizz_level/QuizzLevelScore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds answer sequences to a QuizzLevelScore and compares its own counters with the score held by
// the ScoreManager singleton, which the keeper writes to. Because that singleton outlives a
// keeper, the fixture destroys it before and after each test. Stars follow the total of right
// answers, while the combo follows only the unbroken run up to the last answer.
class QuizzScoreTest : public ::testing::Test {
protected:
    void SetUp() override { app::ScoreManager::destroyInstance(); }
    void TearDown() override { app::ScoreManager::destroyInstance(); }
    static int current() { return app::ScoreManager::instance().currentScore(); }
};

TEST_F(QuizzScoreTest, StarsFollowTheThresholdsOfTheRecord) {
    // An answer sequence of a 10-question level with scoring [5, 10]: R right, W wrong.
    struct Case {
        const char* answers;
        int stars;
        int rightAnswers;
        int combo;
    };
    // With thresholds 5 and 10, one right answer gives 1 star, five give 2 and ten give 3.
    // RRRWRRRWRW has 7 right, so 2 stars, but ends on a wrong answer, so its combo is 0.
    const Case cases[] = {
        {"WWWWWWWWWW", 0, 0, 0}, {"RWWWWWWWWW", 1, 1, 0}, {"RRRRWWWWWW", 1, 4, 0},   {"RRRRRWWWWW", 2, 5, 0},
        {"RRRWRRRWRW", 2, 7, 0}, {"RRRRRRRRRW", 2, 9, 0}, {"RRRRRRRRRR", 3, 10, 10}, {"WRRRRRRRRR", 2, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        // A leftover score of 3 shows that the constructor itself resets the shared score.
        app::ScoreManager::instance().setCurrentScore(3);
        app::QuizzLevelScore score(5, 10);
        EXPECT_EQ(current(), 0) << "a new keeper starts the play at 0";
        for (const char* a = c.answers; *a; ++a) {
            const int before = current();
            if (*a == 'R') {
                score.addQuestionSuccess();
            } else {
                score.addQuestionFail();
                EXPECT_EQ(current(), before) << "a wrong answer leaves the stars";
            }
        }
        score.addSuccessAll();
        EXPECT_EQ(current(), c.stars);
        EXPECT_EQ(score.stars(), c.stars);
        EXPECT_EQ(score.rightAnswers(), c.rightAnswers);
        EXPECT_EQ(score.combo(), c.combo);
    }
}

TEST_F(QuizzScoreTest, AWrongAnswerStartsTheComboAgain) {
    app::QuizzLevelScore score(5, 10);
    for (int i = 0; i < 4; ++i) score.addQuestionSuccess();
    EXPECT_EQ(score.combo(), 4);
    score.addQuestionFail();
    EXPECT_EQ(score.combo(), 0);
    EXPECT_EQ(score.rightAnswers(), 4);
    score.addQuestionSuccess();
    EXPECT_EQ(score.combo(), 1) << "no badge for this one (the badge shows from 2)";
    score.addQuestionSuccess();
    EXPECT_EQ(score.combo(), 2);
    // Six right answers in total pass the threshold of 5, though no run was longer than 4.
    EXPECT_EQ(current(), 2);
}

}  // namespace
