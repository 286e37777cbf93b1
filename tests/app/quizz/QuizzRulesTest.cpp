// The rules of a quiz question on the real game: the answers, the clues, the right button, two fingers,
// the map as a backdrop, a picture that does not load, the pictures leaving with their question, and
// the tutorial's two hooks.
#include "QuizzFixture.h"

#include "app/game/GameContext.h"
#include "app/game/display/Hint.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"
#include "app/game/geography/Geography.h"
#include "app/game/geography/IElementAssetQueue.h"
#include "app/game/geography/LoaderAssetsElementQueue.h"
#include "app/game/geography/RandomPick.h"
#include "app/game/levels/quizz_level/QuestionBubble.h"
#include "app/game/levels/quizz_level/QuizzLevelScore.h"
#include "app/tuto/ITutoManager.h"
#include "app/tuto/Tuto.h"

#include "framework/events/WheelHandler.h"

#include "engine/core/Rng.h"
#include "engine/text/TextField.h"

#include <map>
#include <set>
#include "app/support/TestOwner.h"

using app::QuizzLevel;

namespace {

class QuizzRulesTest : public QuizzFixture {
protected:
    // The tutorial manager is installed globally and would outlive its test. It is removed after
    // the fixture's own teardown, so that the next test starts without one.
    void TearDown() override {
        QuizzFixture::TearDown();
        app::ITutoManager::install(nullptr);
    }
    const app::Geography& geography() const { return app::Geography::instance(); }
};

// Plays a whole level with right answers and holds the level's reported state against the buttons
// really on the stage.
TEST_F(QuizzRulesTest, EveryNameIsAskedOnceAmongThreeDifferentCountriesTopToBottom) {
    enterLevel(quizz::quizLevel(quizz::europe()));
    std::set<std::string> asked;
    for (int q = 0; q < 10; ++q) {
        SCOPED_TRACE("question " + std::to_string(q));
        ASSERT_TRUE(waitForAnswers());
        const nlohmann::json level = levelState();
        EXPECT_EQ(level["question"], q);
        EXPECT_EQ(level["questions"], 10);
        const std::string country = level["country"];
        // insert() reports false for a name already in the set, which is how a repeated question
        // shows.
        EXPECT_TRUE(asked.insert(country).second) << country << " asked twice";
        const auto& answers = level["answers"];
        ASSERT_EQ(answers.size(), 3u);
        // Equal answers collapse in a set, so a size of 3 proves them all different.
        const std::set<std::string> distinct{answers[0], answers[1], answers[2]};
        EXPECT_EQ(distinct.size(), 3u) << answers.dump();
        const int k = quiz()->rightIndex();
        EXPECT_EQ(level["rightAnswer"], "answer" + std::to_string(k));
        EXPECT_EQ(answers[k], country);
        // The buttons, by name, top to bottom, each with its country's name.
        float lastY = -1;
        for (int i = 0; i < 3; ++i) {
            auto* button = dynamic_cast<app::AnswerOption*>(host->findObject("answer" + std::to_string(i)));
            ASSERT_NE(button, nullptr);
            // Each button must start below the bottom of the one before. The -1 at the start lets
            // the first button lie at the very top.
            EXPECT_GT(button->getBounds(nullptr).y, lastY);
            lastY = button->getBounds(nullptr).bottom();
            EXPECT_EQ(button->answer(), answers[i]);
            EXPECT_EQ(button->labelField().text(),
                      framework::T::instance().trans(answers[i].get<std::string>()));
        }
        EXPECT_EQ(level["clues"].size(), 3u);
        // The level counts questions from 0 and the HUD from 1: question 0 shows turn 1.
        EXPECT_EQ(state()["hud"]["turnCount"]["value"], q + 1);
        ASSERT_TRUE(host->tapObject(answerName(true)));
    }
    // Together with the check for repeats, this shows that the ten questions used up the ten
    // names, none left out and none from elsewhere.
    const std::vector<std::string> names = quizz::europe();
    EXPECT_EQ(asked, std::set<std::string>(names.begin(), names.end()));
    EXPECT_TRUE(quiz()->answerList().empty());
}

TEST_F(QuizzRulesTest, TheRightButtonIsTheMiddleOneHalfTheTime) {
    // A fixed seed makes the 8000 draws the same on each run. The pick rounds r x 2 for three
    // answers: r below 0.25 gives 0, up to 0.75 gives 1 and above that gives 2, hence a quarter, a
    // half and a quarter.
    engine::Rng::seed(11);
    std::map<std::size_t, int> seen;
    constexpr int DRAWS = 8000;
    for (int i = 0; i < DRAWS; ++i) ++seen[app::randomPickIndex(QuizzLevel::NB_POSSIBLE_ANSWERS).value()];
    // The tolerance of 0.02 is 160 draws out of 8000, more than three standard deviations, so a
    // sound pick has room while an even third each would fail.
    EXPECT_NEAR(seen[1] / double(DRAWS), 0.5, 0.02);
    EXPECT_NEAR(seen[0] / double(DRAWS), 0.25, 0.02);
    EXPECT_NEAR(seen[2] / double(DRAWS), 0.25, 0.02);
}

TEST_F(QuizzRulesTest, WrongAnswersAreDrawnAgainUntilTheyDifferFromTheAnswerAndEachOther) {
    enter(quizz::FIRST_QUIZ_LEVEL);
    const auto& countries = geography().countries();
    const app::GeographyElement& answer = countries[10];
    // r picks index round(r x (n - 1)): the answer, then a country, then that country again, then another.
    const auto r = [&](std::size_t index) { return static_cast<double>(index) / (countries.size() - 1); };
    // The answer sits in slot 0. Slot 1 draws 10, refused as the answer, then 20. Slot 2 draws 20,
    // refused as taken, then 10, refused again, then 30.
    engine::Rng::force({r(10), r(20), r(20), r(10), r(30)});
    auto options = QuizzLevel::drawOptions(geography(), answer, 0);
    // Options are pointers into the geography's own list, so they are compared by address and not
    // by name.
    EXPECT_EQ(options[0], &answer);
    EXPECT_EQ(options[1], &countries[20]);
    EXPECT_EQ(options[2], &countries[30]);
    // Forced values must be gone before the seeded draws below, or a leftover one would be used in
    // their place.
    engine::Rng::clearForced();

    // Any draw: three different countries, the answer where it was asked for.
    engine::Rng::seed(3);
    for (int i = 0; i < 3000; ++i) {
        // The right slot goes round 0, 1, 2 while the country walks through the list and wraps at
        // its end.
        const std::size_t k = static_cast<std::size_t>(i % 3);
        const app::GeographyElement& asked = countries[static_cast<std::size_t>(i) % countries.size()];
        options = QuizzLevel::drawOptions(geography(), asked, k);
        ASSERT_EQ(options[k], &asked);
        const std::set<const app::GeographyElement*> distinct(options.begin(), options.end());
        ASSERT_EQ(distinct.size(), 3u);
        // A single null would still count as one of three distinct pointers, so it is looked for
        // separately.
        ASSERT_EQ(distinct.count(nullptr), 0u);
    }
}

TEST_F(QuizzRulesTest, AMonumentOrElseTheSilhouetteJoinsTheFlagAndTheCapital) {
    enter(quizz::FIRST_QUIZ_LEVEL);
    struct Case {
        const char* country;
        std::set<std::string> types;
    };
    // The first two countries have a monument (MN) and must not get the silhouette (CO); the last
    // two have none and get the silhouette in its place.
    const Case cases[] = {
        {"france", {"FL", "MN", "CITY"}},
        {"united_states", {"FL", "MN", "CITY"}},
        {"portugal", {"FL", "CITY", "CO"}},
        {"switzerland", {"FL", "CITY", "CO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        std::set<std::vector<std::string>> orders;
        // The set of types must hold on each of the 40 draws, while the orders are gathered over
        // all of them. Three clues have 6 possible orders, so seeing only one or two would mean
        // that they are not shuffled.
        for (int i = 0; i < 40; ++i) {
            const auto records = QuizzLevel::getHintsByCountry(c.country, QuizzLevel::NB_HINTS);
            ASSERT_EQ(records.size(), 3u);
            std::set<std::string> types;
            std::vector<std::string> order;
            for (const auto& r : records) {
                types.insert(r.type);
                order.push_back(r.type);
                // A flag or a silhouette is recorded under the country's own name, while a city or
                // a monument has a name of its own, which is looked up and traced back to its
                // country.
                if (r.type == "FL" || r.type == "CO") {
                    EXPECT_EQ(r.name, c.country);
                }
                if (r.type == "CITY" || r.type == "MN") {
                    const app::GeographyElement* e = geography().getElementByType(r.name, r.type);
                    ASSERT_NE(e, nullptr) << r.name;
                    EXPECT_EQ(e->country, c.country);
                }
            }
            EXPECT_EQ(types, c.types);
            orders.insert(order);
        }
        EXPECT_GT(orders.size(), 2u) << "the clues come in random order";
    }
    // Fewer asked, fewer given, in the preferred order's types.
    const auto one = QuizzLevel::getHintsByCountry("france", 1);
    // With a single clue the choice is fixed: the flag comes first, shuffled or not. Asking for
    // none gives an empty list.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].type, "FL");
    EXPECT_TRUE(QuizzLevel::getHintsByCountry("france", 0).empty());
}

TEST_F(QuizzRulesTest, AQuestionShowsTheKindsOfItsCluesAndTheSilhouetteWhenThereIsNoMonument) {
    // Which of the two countries comes first is not known, so the expected clues are chosen by the
    // country asked.
    enterLevel(quizz::quizLevel({"portugal", "france"}, 2));
    std::set<std::string> seen;
    for (int q = 0; q < 2; ++q) {
        ASSERT_TRUE(waitForAnswers());
        const nlohmann::json level = levelState();
        // A multiset keeps duplicates, so a clue shown twice fails here, where a plain set would
        // hide it.
        std::multiset<std::string> kinds(level["clues"].begin(), level["clues"].end());
        if (level["country"] == "portugal")
            EXPECT_EQ(kinds, (std::multiset<std::string>{"flag", "capital", "silhouette"}));
        else
            EXPECT_EQ(kinds, (std::multiset<std::string>{"flag", "capital", "monument"}));
        seen.insert(level["country"].get<std::string>());
        // The clues lie left to right in the order `clues` gives.
        const auto& clues = quiz()->bubble()->clues();
        ASSERT_EQ(clues.size(), 3u);
        for (std::size_t i = 0; i < clues.size(); ++i) {
            EXPECT_EQ(QuizzLevel::clueKind(clues[i]->type()), level["clues"][i]);
            if (i > 0) {
                EXPECT_LT(clues[i - 1]->getBounds(nullptr).right(), clues[i]->getBounds(nullptr).x);
            }
            EXPECT_FLOAT_EQ(clues[i]->alpha(), 1);
        }
        // A wrong answer moves the quiz on as well, and its country is not asked again: the set
        // below must hold both names.
        ASSERT_TRUE(host->tapObject(answerName(false)));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"portugal", "france"}));
}

// The combo goes 4, then 0 on the wrong answer, then 1 and 2. The count of right answers is
// separate and never drops: 4 + 2 = 6.
TEST_F(QuizzRulesTest, AWrongAnswerAfterFourRightStartsTheComboAgain) {
    enterLevel(quizz::quizLevel(quizz::europe()));
    const auto badge = [&]() { return state()["hud"]["combo"]; };
    for (int i = 0; i < 4; ++i) answer(true);
    // The badge may take some frames to appear after the fourth answer, so it is waited for, up to
    // a second.
    ASSERT_TRUE(waitUntil([&] { return !badge().is_null(); }, 1));
    EXPECT_EQ(badge(), 4);
    EXPECT_EQ(levelState()["combo"], 4);
    answer(false);
    EXPECT_EQ(levelState()["combo"], 0);
    answer(true);
    host->advanceFrame();
    EXPECT_TRUE(badge().is_null()) << "one right answer: no badge";
    EXPECT_EQ(levelState()["combo"], 1);
    answer(true);
    host->advanceFrame();
    EXPECT_EQ(badge(), 2);
    auto* shown = host->findVisibleObject("comboText");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(static_cast<engine::TextField*>(shown)->text(), "x 2");
    EXPECT_EQ(levelState()["rightAnswers"], 6);
}

TEST_F(QuizzRulesTest, ATouchCountsForTheButtonItBeganOnAndTwoFingersOnTwoButtonsForNeither) {
    enterLevel(quizz::quizLevel(quizz::europe()));
    ASSERT_TRUE(waitForAnswers());
    const engine::Point a = centreOf(*quiz()->answerButton(0));
    const engine::Point b = centreOf(*quiz()->answerButton(1));
    // Two fingers, lifted one after the other, and lifted together.
    host->touchDown(1, a.x, a.y);
    // A frame after each event lets the game handle it alone; without it the two fingers would
    // arrive together, which is the second case below.
    host->advanceFrame();
    host->touchDown(2, b.x, b.y);
    host->advanceFrame();
    host->touchUp(1, a.x, a.y);
    host->advanceFrame();
    host->touchUp(2, b.x, b.y);
    host->advanceFrame();
    EXPECT_EQ(step(), "answering");
    host->touchDown(3, a.x, a.y);
    host->touchDown(4, b.x, b.y);
    host->advanceFrame();
    host->touchUp(3, a.x, a.y);
    host->touchUp(4, b.x, b.y);
    host->advanceFrame();
    EXPECT_EQ(step(), "answering");
    // A wrong answer would leave this at 0 too; it is the step, still "answering", that shows
    // neither button was taken.
    EXPECT_EQ(levelState()["rightAnswers"], 0);

    // One finger that began on the right button and lifts far from it answers right.
    const engine::Point right = centreOf(*quiz()->answerButton(quiz()->rightIndex()));
    host->touchDown(5, right.x, right.y);
    host->advanceFrame();
    host->touchMove(5, 20, 700);
    host->advanceFrame();
    host->touchUp(5, 20, 700);
    host->advanceFrame();
    EXPECT_EQ(step(), "judging");
    EXPECT_EQ(levelState()["rightAnswers"], 1);
    // Once an answer is being judged the level takes no touches, so a second tap cannot answer the
    // same question again.
    EXPECT_FALSE(quiz()->touchable());
}

TEST_F(QuizzRulesTest, TheMapIsOnlyABackdrop) {
    enterLevel(quizz::quizLevel(quizz::europe()));
    ASSERT_TRUE(waitForAnswers());
    app::Map& map = *gameScreen()->map();
    int touched = 0;
    map.addEventListener(app::Map::GAME_MAP_TOUCHED, [&](engine::Event&) { ++touched; }, testOwner());
    // The position and scale are compared exactly afterwards: the map must not move at all, not
    // even slightly.
    const float x0 = map.x(), y0 = map.y(), s0 = map.scaleX();
    EXPECT_FALSE(map.touchable());
    EXPECT_FALSE(map.zoomable());
    ASSERT_NE(map.wheelHandler(), nullptr);
    EXPECT_FALSE(map.wheelHandler()->enabled());
    // Australia and the Pacific, away from the bubble and the buttons.
    const engine::Point australia = map.getPlanar(134, -25);
    const engine::Point ocean = map.getPlanar(-150, -30);
    host->drag(ocean.x, ocean.y, ocean.x + 200, ocean.y - 100, 0.3);
    host->pinch(ocean.x, ocean.y, 40, 300, 0.3);
    host->wheel(ocean.x, ocean.y, 3);
    host->tap(australia.x, australia.y);
    // Time for any glide or tween that a gesture might have started to show in the map's position.
    host->advanceTime(0.5);
    EXPECT_EQ(map.x(), x0);
    EXPECT_EQ(map.y(), y0);
    EXPECT_EQ(map.scaleX(), s0);
    EXPECT_EQ(touched, 0);
    EXPECT_EQ(step(), "answering") << "touches on the map answer nothing";
}

// Pictures whose file name holds `failing` are asked for where no file lies, as a failed load.
class FailingQueue : public app::IElementAssetQueue {
public:
    // Wraps the real queue rather than faking a failure, so a refused picture goes through the
    // same loading and the same error path as a file that is really absent.
    FailingQueue(std::shared_ptr<app::IElementAssetQueue> real, std::string failing)
        : _real(std::move(real)), _failing(std::move(failing)) {}
    void enqueue(const std::string& path) override {
        // With "_flag" as the part to fail, "japan_flag.png" is asked for as
        // "japan_flag.png.missing.png", while a path without it passes unchanged.
        _real->enqueue(path.find(_failing) != path.npos ? path + ".missing.png" : path);
    }
    void loadQueue(std::function<void(double)> onProgress) override {
        // The progress callback is handed on untouched, so the game learns of the end of loading
        // just as it does from the real queue.
        _real->loadQueue(std::move(onProgress));
    }

private:
    std::shared_ptr<app::IElementAssetQueue> _real;
    std::string _failing;
};

TEST_F(QuizzRulesTest, AClueWhosePictureDoesNotLoadIsLeftOutWithOneLineNamingItsFile) {
    enterLevel(quizz::quizLevel({"japan", "portugal"}, 2));
    auto real = std::make_shared<app::LoaderAssetsElementQueue>(app::GameContext::assets());
    // The queue is swapped once the level is entered and before its answers are waited for, so
    // that the flags of both questions go through it.
    app::Geography::instance().setAssetQueue(std::make_shared<FailingQueue>(real, "_flag"));
    for (int q = 0; q < 2; ++q) {
        ASSERT_TRUE(waitForAnswers());
        const nlohmann::json level = levelState();
        const std::string country = level["country"];
        SCOPED_TRACE(country);
        std::multiset<std::string> kinds(level["clues"].begin(), level["clues"].end());
        EXPECT_EQ(kinds.count("flag"), 0u);
        // Three clues less the flag leave two: a lost picture is not replaced by another kind of
        // clue.
        EXPECT_EQ(kinds.size(), 2u) << "the other clues";
        EXPECT_EQ(quiz()->bubble()->clues().size(), 2u);
        const std::string file = "textures/1x/game/flags/" + country + "_flag.png";
        // The log numbers questions from 1, hence q + 1. Exactly one line is expected, so a
        // repeated report fails as much as a missing one.
        EXPECT_EQ(logCount("QuizzLevel: question " + std::to_string(q + 1) + " (" + country +
                           "): clue picture " + file + " did not load"),
                  1);
        EXPECT_EQ(logCount("Hint " + country + ": picture"), 0) << "no second line from the hint";
        ASSERT_TRUE(host->tapObject(answerName(true)));
    }
}

TEST_F(QuizzRulesTest, EveryClueOfAQuestionFailingLeavesItsCapitalOrElseTheCountrysName) {
    enterLevel(quizz::quizLevel({"portugal"}, 1));
    auto real = std::make_shared<app::LoaderAssetsElementQueue>(app::GameContext::assets());
    // Both of Portugal's pictures, the flag and the silhouette, lie under "textures/" and so both
    // fail. The capital needs no picture and is the one clue left.
    app::Geography::instance().setAssetQueue(std::make_shared<FailingQueue>(real, "textures/"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_EQ(levelState()["clues"], nlohmann::json::array({"capital"}));
    EXPECT_EQ(logCount("clue picture"), 1) << "one line for the question, both files in it";
    EXPECT_EQ(logCount("portugal_flag.png"), 2) << "the store's own line and the quiz's";
}

TEST_F(QuizzRulesTest, TheCluesPicturesLeaveTheStoreWithTheirQuestion) {
    enterLevel(quizz::quizLevel({"france", "japan", "italy"}, 3));
    // Holds the textures of the question before. It is empty in the first round, so the check for
    // leftovers starts with the second question.
    std::vector<std::string> previous;
    for (int q = 0; q < 3; ++q) {
        ASSERT_TRUE(waitForAnswers());
        for (const auto& texture : previous)
            EXPECT_FALSE(hasTexture(texture)) << texture << " outlived its question";
        previous.clear();
        for (const auto& clue : quiz()->bubble()->clues()) {
            const std::string texture = clue->getTextureName();
            // The capital has no texture, so it is skipped and two of the three clues are tracked.
            if (texture.empty()) continue;
            EXPECT_TRUE(hasTexture(texture)) << texture;
            previous.push_back(texture);
        }
        EXPECT_EQ(previous.size(), 2u) << "flag and monument";
        // The second question is answered wrong and the others right, so the release of the
        // pictures is tested after both kinds of judgement.
        ASSERT_TRUE(host->tapObject(answerName(q != 1)));
    }
    // No question follows the last one, so its pictures are checked when the end popup is up.
    ASSERT_TRUE(waitUntil([&] { return phase() == "popup"; }, 15));
    for (const auto& texture : previous)
        EXPECT_FALSE(hasTexture(texture)) << texture << " outlived the level";
}

// The tutorial of the tests: counts its init calls.
class QuizTuto : public app::Tuto {
public:
    void init(app::Level& level) override {
        ++inits;
        // Keeps the step the level was in at the moment of the call, as it will have moved on by
        // the time the test looks. The cast relies on this tutorial being made for quiz levels
        // only.
        stepAtInit = app::QuizzLevel::stepName(static_cast<app::QuizzLevel&>(level).step());
    }
    int inits = 0;
    std::string stepAtInit;
};
class QuizTutorials : public app::ITutoManager {
public:
    bool isAvailable(const std::string& name) const override {
        // Offers this one tutorial, and only as long as the level manager still lists it as
        // available.
        return name == "QuizzLevelTuto" && app::LevelManager::instance().isTutorialAvailable(name);
    }
    std::shared_ptr<app::Tuto> createTuto(const std::string& name) override {
        if (name != "QuizzLevelTuto") return nullptr;
        // The manager keeps a reference of its own so that the test can get at the tutorial the
        // level asked for.
        made = std::make_shared<QuizTuto>();
        return made;
    }
    std::shared_ptr<QuizTuto> made;
};

TEST_F(QuizzRulesTest, TheTutorialStartsWithTheFirstQuestionAndEndsAtTheFirstAnswer) {
    enterLevel(quizz::quizLevel(quizz::europe()));
    // A run starts with no tutorial manager: this one is installed while the screen fades in.
    auto tutorials = std::make_shared<QuizTutorials>();
    app::ITutoManager::install(tutorials);
    ASSERT_TRUE(waitUntil([&] { return tutorials->made != nullptr; }, 5));
    std::weak_ptr<QuizTuto> tuto = tutorials->made;
    // With the manager's reference dropped, the weak pointer lives only as long as the game holds
    // the tutorial, so its expiry shows when the level lets go.
    tutorials->made.reset();
    ASSERT_TRUE(waitUntil([&] { return step() == "showing"; }, 10));
    ASSERT_FALSE(tuto.expired());
    EXPECT_EQ(tuto.lock()->inits, 1);
    // init() must come once, with the question already being shown, and not while its pictures are
    // still loading.
    EXPECT_EQ(tuto.lock()->stepAtInit, "showing");
    // A wrong answer is used on purpose: any first answer ends the tutorial, which is then
    // recorded in the progress and gone from the level.
    answer(false);
    EXPECT_TRUE(tuto.expired()) << "the first answer ends it";
    EXPECT_EQ(state()["progress"]["tutorials"], nlohmann::json::array({"QuizzLevelTuto"}));
    EXPECT_EQ(quiz()->tuto(), nullptr);
}

}  // namespace
