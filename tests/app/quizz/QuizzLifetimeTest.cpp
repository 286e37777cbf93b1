// A quiz level left at every moment of a question (its pictures loading, its clues appearing, its
// answers waiting, an answer judged) leaves nothing behind: no object, no clock entry, no listener and
// none of its clue pictures in the asset store.
#include "app/lifetime/LifetimeFixture.h"
#include "app/support/ProbeCatalogue.h"

#include "app/game/levels/quizz_level/QuizzLevel.h"
#include "app/screens/screen_game/ScreenGame.h"

#include <string>

using app::Game;

namespace {

class QuizzLifetimeTest : public LifetimeFixture {
protected:
    QuizzLifetimeTest() : LifetimeFixture("mundora-quizz-lifetime-data") {}

    app::QuizzLevel* quiz() const {
        auto* screen = app::ScreenGame::current();
        return screen ? dynamic_cast<app::QuizzLevel*>(screen->level()) : nullptr;
    }
    bool waitForStep(app::QuizzLevel::Step step, int question, double seconds = 30) {
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (auto* q = quiz(); q && q->step() == step && q->questionCounter() == question) return true;
            host->advanceFrame();
        }
        return false;
    }
};

TEST_F(QuizzLifetimeTest, LeavingAQuestionAtAnyMomentComesBackToTheSameFigures) {
    constexpr int LEVEL = 1;
    probe::writeProgress(recordsDir(), probe::progress(LEVEL));
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    struct Moment {
        const char* name;
        app::QuizzLevel::Step step;
    };
    using Step = app::QuizzLevel::Step;
    // The first round sets the figures; the next ones must find them again.
    const Moment moments[] = {{"answering", Step::Answering},     {"loading", Step::Loading},
                              {"showing", Step::Showing},         {"answering", Step::Answering},
                              {"judging", Step::Judging},         {"loading", Step::Loading},
                              {"pictures loading", Step::Loading}};
    Census reference;
    bool first = true;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        raise(Game::CHOOSE_LEVEL, LEVEL);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
        // The second question, after a correction and a zoom out.
        ASSERT_TRUE(waitForStep(Step::Answering, 1));
        host->advanceTime(0.5);
        ASSERT_TRUE(host->tapObject("answer" + std::to_string(quiz()->rightIndex())));
        if (m.step == Step::Judging) {
            // The country framed and blinking.
            ASSERT_TRUE(waitForStep(Step::Answering, 2));
            host->advanceTime(0.5);
            ASSERT_TRUE(host->tapObject("answer" + std::to_string(quiz()->rightIndex())));
            host->advanceTime(2);
            ASSERT_EQ(quiz()->step(), Step::Judging);
        } else {
            ASSERT_TRUE(waitForStep(m.step, 2));
        }
        if (std::string(m.name) == "pictures loading") {
            // Left while the store loads the clue pictures: they leave it once loaded.
            for (double t = 0; t < 10 && !quiz()->loadingPictures(); t += host->frameTime())
                host->advanceFrame();
            ASSERT_TRUE(quiz()->loadingPictures());
        }
        std::weak_ptr<engine::DisplayObject> screen = nav().activeScreen()->sharedAs();
        raise(Game::BACK_TO_WORLDMAP);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        settle();
        EXPECT_TRUE(screen.expired()) << "the game screen outlived its departure";
        const Census now = census();
        EXPECT_EQ(now.disposedAlive, 0) << now;
        if (first) {
            reference = now;
            first = false;
            continue;
        }
        EXPECT_TRUE(now.sameObjectsAs(reference)) << reference << "\n"
                                                  << now << "\n"
                                                  << classDifference(reference, now);
        EXPECT_TRUE(now.sameAssetsAs(reference)) << reference << "\n" << now;
    }
}

}  // namespace
