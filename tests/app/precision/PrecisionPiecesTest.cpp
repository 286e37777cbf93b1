// The pieces of the precision level: the score keeper's stars, the sign's texts and place, the dotted
// line's dots and angle, the pins' drop and lift.
#include "PrecisionFixture.h"

#include "app/game/ScoreManager.h"
#include "app/game/display/DottedLine.h"
#include "app/game/display/Pin.h"
#include "app/game/display/Sign.h"

#include "engine/core/Event.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/text/TextField.h"

#include <cmath>
#include <numbers>
#include <vector>
#include "app/support/TestOwner.h"

using app::PrecisionLevelScore;
using app::ScoreManager;

namespace {

// Every row feeds a new keeper with a threshold of 40000 km. A sum of exactly 40000 keeps 2 stars,
// while 20000 + 20001 = 40001 drops to 1, and a later perfect answer does not win the star back.
TEST(PrecisionLevelScore, StarsFromPerfectAnswersAndTheSummedDistance) {
    struct Case {
        const char* what;
        // The -1 is a marker of this table alone: the loop turns it into addAnswerPerfect() and
        // does not pass it on as a distance.
        std::vector<int> answers;  // -1: perfect, else the distance in km
        bool allPerfectAtTheEnd;
        int stars;
        long long sum;
    };
    const std::vector<int> tenPerfect(10, -1);
    std::vector<int> ninePerfectOneFar(9, -1);
    ninePerfectOneFar.push_back(3000);
    const Case cases[] = {
        {"ten perfect answers", tenPerfect, true, 3, 0},
        {"nine perfect, one 3000 km off", ninePerfectOneFar, false, 2, 3000},
        {"exactly the threshold", {20000, 20000}, false, 2, 40000},
        {"just above it", {20000, 20001}, false, 1, 40001},
        {"perfect after the sum passed it", {40001, -1}, false, 1, 40001},
        {"perfect answers only, cut short by time up", {-1, -1, -1}, false, 2, 0},
        {"no answer", {}, false, 0, 0},
        {"a negative distance counts as none", {-5}, false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The score manager is shared by the whole process, so it is set to 3 first; otherwise the
        // check for 0 could pass without the constructor having reset anything.
        ScoreManager::instance().setCurrentScore(3);
        PrecisionLevelScore score(40000);
        EXPECT_EQ(ScoreManager::instance().currentScore(), 0) << "a new keeper starts from 0";
        for (int a : c.answers) {
            if (a == -1)
                score.addAnswerPerfect();
            else
                score.addAnswer(a == -5 ? -5 : a);
        }
        // The third star comes from this call, made after the last answer. Three perfect answers
        // without it stay at 2 stars, as when time runs out.
        if (c.allPerfectAtTheEnd) score.addSuccessAll();
        EXPECT_EQ(ScoreManager::instance().currentScore(), c.stars);
        EXPECT_EQ(score.distanceSum(), c.sum);
    }
    // The manager outlives this test, so the stars of the last row must not leak into the next
    // one.
    ScoreManager::instance().setCurrentScore(0);
}

TEST(PrecisionLevelScore, TheComboCountsPerfectAnswersInARow) {
    PrecisionLevelScore score(40000);
    score.addAnswerPerfect();
    score.addAnswerPerfect();
    EXPECT_EQ(score.combo(), 2);
    score.addAnswer(10);
    EXPECT_EQ(score.combo(), 0);
    score.addAnswerPerfect();
    EXPECT_EQ(score.combo(), 1);
    // A miss resets the combo but not this total: two perfect answers before it and one after make
    // 3 of 4, while the combo is back at 1.
    EXPECT_EQ(score.rightAnswers(), 3);
    EXPECT_EQ(score.answers(), 4);
    ScoreManager::instance().setCurrentScore(0);
}

// Adds nothing to the fixture; it gives the tests of the sign, the line and the pins a suite name
// of their own.
class PrecisionPieces : public PrecisionFixture {};

TEST_F(PrecisionPieces, TheSignTellsTheDistanceAndItsRating) {
    enter();
    app::Sign sign;
    struct Case {
        // No value means a perfect answer, which shows a text in place of a distance and leaves
        // the rating empty.
        std::optional<double> km;
        const char* text;
        const char* rating;
        float y;
    };
    // The rows sit on the edges of the ratings: 1000 is the first "Good!" and 5000 the first "Too
    // far". Fractions are cut, not rounded, so 999.9 reads "999 km" and 4999.5 reads "4999 km".
    // The perfect row comes last, so the one reused sign has to clear the "Too far" left by the
    // row before.
    for (const Case& c : {Case{800, "800 km", "Super!", app::Sign::MAIN_TEXT_Y},
                          Case{999.9, "999 km", "Super!", app::Sign::MAIN_TEXT_Y},
                          Case{1000, "1000 km", "Good!", app::Sign::MAIN_TEXT_Y},
                          Case{4999.5, "4999 km", "Good!", app::Sign::MAIN_TEXT_Y},
                          Case{5000, "5000 km", "Too far", app::Sign::MAIN_TEXT_Y},
                          Case{19000, "19000 km", "Too far", app::Sign::MAIN_TEXT_Y},
                          Case{std::nullopt, "Perfect!", "", app::Sign::PERFECT_TEXT_Y}}) {
        SCOPED_TRACE(c.text);
        sign.setData({.distance = c.km});
        EXPECT_EQ(sign.mainText().text(), c.text);
        EXPECT_EQ(sign.ratingText().text(), c.rating);
        EXPECT_EQ(sign.mainText().y(), c.y);
        EXPECT_EQ(sign.ratingText().y(), app::Sign::RATING_TEXT_Y);
        EXPECT_EQ(sign.mainText().x(), -5);
        EXPECT_EQ(sign.mainText().fontSize(), 28);
        EXPECT_EQ(sign.ratingText().fontSize(), 22);
        EXPECT_TRUE(sign.mainText().bold());
    }
    // The tip of the arrow is the middle of its right edge.
    EXPECT_EQ(sign.pivotX(), sign.image().width());
    // The height is cut to whole pixels and then halved as an integer, so a height of 61 would
    // give 30, not 30.5.
    EXPECT_EQ(sign.pivotY(), static_cast<float>(static_cast<int>(sign.image().height()) >> 1));
}

TEST_F(PrecisionPieces, TheSignStaysInsideTheAreaItIsGiven) {
    enter();
    app::Sign sign;
    const float w = sign.image().width(), h = sign.image().height();
    // Reaches from 200 to 800 across and from 30 to 530 down; the expected places below are worked
    // out from these edges.
    const engine::Rectangle area{200, 30, 600, 500};
    struct Case {
        engine::Point place, kept;
    };
    // Places are those of the pivot, the arrow's tip on the right edge. The sign therefore reaches
    // a full width to the left of it: a tip at 250 moves to 200 + w, while one at 900 only has to
    // come back to 800. The first two rows hold for an image between 50 and 300 wide.
    for (const Case& c :
         {Case{{500, 300}, {500, 300}}, Case{{250, 300}, {200 + w, 300}}, Case{{900, 300}, {800, 300}},
          Case{{500, 10}, {500, 30 + sign.pivotY()}}, Case{{500, 700}, {500, 530 - (h - sign.pivotY())}}}) {
        const engine::Point kept = sign.keptInside(c.place, area);
        EXPECT_NEAR(kept.x, c.kept.x, 1e-3) << c.place.x << "," << c.place.y;
        EXPECT_NEAR(kept.y, c.kept.y, 1e-3) << c.place.x << "," << c.place.y;
    }
    // Wider than the area: centred across it.
    const engine::Point narrow = sign.keptInside({500, 300}, {100, 0, 100, 768});
    // Taking the pivot off gives the left edge, and half the width more gives the middle, which
    // must be that of the area: 100 + 100 / 2 = 150.
    EXPECT_NEAR(narrow.x - sign.pivotX() + w / 2, 150, 1e-3);
}

TEST_F(PrecisionPieces, TheSignAppearsHalfASecondAfterItReachesTheStage) {
    enter();
    auto sign = std::make_shared<app::Sign>();
    sign->placeAt({400, 300});
    host->stage().addChild(sign);
    EXPECT_EQ(sign->alpha(), 0);
    // The sign starts 5 short of its place in x and 15 short in y, and moves to it while it
    // appears.
    EXPECT_EQ(sign->x(), 395);
    EXPECT_EQ(sign->y(), 285);
    run(0.45);
    EXPECT_EQ(sign->alpha(), 0);
    // 0.65 s in all: the wait of half a second and the whole appearance have to fit into it.
    run(0.2);
    EXPECT_EQ(sign->alpha(), 1);
    EXPECT_EQ(sign->x(), 400);
    EXPECT_EQ(sign->y(), 300);
    // Again each time it comes back.
    sign->removeFromParent();
    host->stage().addChild(sign);
    EXPECT_EQ(sign->alpha(), 0);
    sign->removeFromParent(true);
}

TEST(DottedLine, WholeDotsAndOneMoreForARemainder) {
    struct Case {
        float length;
        int dots;
    };
    // The length is divided by 16 and rounded up: 100 / 16 = 6.25 gives 7 dots. Zero, negative and
    // NaN lengths give none, and a huge one stops at the cap.
    for (const Case& c : {Case{0, 0}, Case{-3, 0}, Case{0.5f, 1}, Case{16, 1}, Case{16.01f, 2}, Case{32, 2},
                          Case{100, 7}, Case{NAN, 0}, Case{1e9f, app::DottedLine::MAX_SEGMENTS}})
        EXPECT_EQ(app::DottedLine::segmentsFor(c.length, 16), c.dots) << c.length;
}

TEST_F(PrecisionPieces, TheDottedLineLaysItselfOutOnTheStageAndEmptiesWhenItLeaves) {
    enter();
    auto line = std::make_shared<app::DottedLine>();
    struct Case {
        engine::Point begin, end;
        int dots;
        float angle;
    };
    const float pi = std::numbers::pi_v<float>;
    // The straight rows are 160 long, so 160 / 16 = 10 dots. The diagonal is about 141.4 long,
    // which makes 8.84 and so 9 dots. Each direction comes with its reverse, to catch a lost half
    // turn.
    for (const Case& c :
         {Case{{100, 100}, {260, 100}, 10, 0}, Case{{260, 100}, {100, 100}, 10, pi},
          Case{{100, 100}, {100, 260}, 10, pi / 2}, Case{{100, 260}, {100, 100}, 10, -pi / 2},
          Case{{100, 100}, {200, 200}, 9, pi / 4}, Case{{200, 200}, {100, 100}, 9, -3 * pi / 4}}) {
        SCOPED_TRACE(testing::Message()
                     << c.begin.x << "," << c.begin.y << " -> " << c.end.x << "," << c.end.y);
        // The same line is placed again for every row while it is off the stage; the dots are
        // counted after it has been added.
        line->place(c.begin, c.end);
        host->stage().addChild(line);
        EXPECT_EQ(line->segments(), c.dots);
        EXPECT_EQ(line->x(), c.begin.x);
        EXPECT_EQ(line->y(), c.begin.y);
        // The same direction as atan(dy / dx), turned by pi when the line runs leftwards.
        EXPECT_NEAR(std::cos(line->rotation()), std::cos(c.angle), 1e-5);
        // Sine and cosine are compared instead of the angle itself, so that pi and -pi count as
        // the same direction.
        EXPECT_NEAR(std::sin(line->rotation()), std::sin(c.angle), 1e-5);
        EXPECT_TRUE(line->isFlattened());
        // The far end lies on the line, within the last dot.
        const engine::Point end = line->localToGlobal({16.0f * c.dots, 0});
        EXPECT_LT(std::hypot(end.x - c.end.x, end.y - c.end.y), 16.01f);
        EXPECT_EQ(line->alpha(), 0);
        run(0.35);
        EXPECT_EQ(line->alpha(), 0);
        run(0.25);
        EXPECT_EQ(line->alpha(), 1);
        line->removeFromParent();
        EXPECT_EQ(line->segments(), 0);
    }
    // A line of no length draws nothing.
    line->place({50, 50}, {50, 50});
    host->stage().addChild(line);
    EXPECT_EQ(line->segments(), 0);
    line->removeFromParent(true);
}

TEST_F(PrecisionPieces, PinsDropInAndLiftAwayAndTellWhen) {
    enter();
    auto guess = std::make_shared<app::Pin>(app::Pin::GUESS);
    auto answer = std::make_shared<app::Pin>(app::Pin::ANSWER);
    EXPECT_EQ(guess->name(), "guessPin");
    EXPECT_EQ(answer->name(), "answerPin");
    // The needle's tip is the pin's place: both images hang up and to the left of it.
    for (engine::Image* image : {&guess->pinImage(), &guess->shadowImage()}) {
        EXPECT_EQ(image->pivotX(), image->width());
        EXPECT_EQ(image->pivotY(), image->height());
    }
    // Both pins write to one log, so it also shows the order between them.
    std::vector<std::string> events;
    for (auto* pin : {guess.get(), answer.get()}) {
        pin->addEventListener(app::Pin::PINNED,
                              [&events, pin](engine::Event&) { events.push_back(pin->name() + " pinned"); }, testOwner());
        pin->addEventListener(app::Pin::UNPINNED, [&events, pin](engine::Event&) {
            events.push_back(pin->name() + " unpinned");
        }, testOwner());
    }
    guess->placeAt(300, 200);
    answer->placeAtPoint({500, 260});
    EXPECT_EQ(answer->position(), (engine::Point{500, 260}));
    EXPECT_FALSE(guess->pinned());
    host->stage().addChild(guess);
    host->stage().addChild(answer);
    // True as soon as the pin is on the stage, before any drop has started; the end of the drop is
    // told by the PINNED event instead.
    EXPECT_TRUE(guess->pinned());
    guess->fadeIn(true);
    answer->fadeIn(false);
    EXPECT_EQ(guess->pinImage().alpha(), 0);
    // fadeIn sets the start at once, before any time passes: the needle is offset by -100 in y and
    // its shadow by -100 in x, and both come to rest at 0.
    EXPECT_EQ(guess->pinImage().y(), -100);
    EXPECT_EQ(guess->shadowImage().x(), -100);
    run(0.15);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(guess->pinImage().alpha(), 0);
    EXPECT_EQ(answer->pinImage().alpha(), 0) << "the second pin waits 0.2 s";
    // At 0.25 s the first drop is over, while the second, begun at 0.2 s, is still under way, so
    // the log holds one entry.
    run(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"guessPin pinned"}));
    EXPECT_EQ(guess->pinImage().y(), 0);
    EXPECT_EQ(guess->pinImage().alpha(), 1);
    EXPECT_EQ(guess->shadowImage().x(), 0);
    run(0.2);
    EXPECT_EQ(events.back(), "answerPin pinned");
    answer->fadeOut(true);
    run(0.25);
    EXPECT_EQ(events.back(), "answerPin unpinned");
    // Lifting away ends at the offsets from which the drop starts.
    EXPECT_EQ(answer->pinImage().y(), -100);
    EXPECT_EQ(answer->pinImage().alpha(), 0);
    EXPECT_EQ(answer->shadowImage().x(), -100);
    // A drop asked again while one runs replaces it and tells once.
    events.clear();
    guess->fadeIn(true);
    // Short enough to interrupt the drop, which had not yet told its end after 0.15 s above.
    run(0.1);
    guess->fadeIn(true);
    run(0.3);
    EXPECT_EQ(events, (std::vector<std::string>{"guessPin pinned"}));
    guess->removeFromParent(true);
    EXPECT_FALSE(guess->pinned());
    answer->removeFromParent(true);
}

}  // namespace
