// The first drag level played through the real game from a fresh records directory, by script
// commands read off `dump state`: every hint dragged onto its own mark gives 3 stars and the popup
// with the drag panel; every hint dropped on a wrong mark gives crosses, slides, 0 stars and the lose
// screen. In English and Chinese, on a 4:3 and a 16:9 screen.
#include "DragLevelFixture.h"

#include "app/display/GlobalAnimationManager.h"
#include "app/game/levels/drag_level/DragLevelEndPanelTop.h"

namespace {

struct PlayRun {
    const char* lang;
    int width, height;
};

class DragPlayTest : public DragLevelFixture, public ::testing::WithParamInterface<PlayRun> {};

TEST_P(DragPlayTest, EveryHintOnItsOwnMarkGivesThreeStars) {
    const PlayRun run = GetParam();
    enter(0, run.width, run.height, run.lang);
    script(
        "expect state level.gameplay Drag\nexpect state level.region 0\nexpect state level.regions 3\n"
        "expect state level.turn 0\nexpect state hud.turnCount.total 3\n");
    EXPECT_EQ(hints().size(), 3u);
    EXPECT_EQ(snaps().size(), 6u);

    playLevel(true);
    ASSERT_TRUE(waitUntil([&] { return app::EndLevelPopup::current() != nullptr; }, 20)) << "step " << step();
    const auto st = state();
    EXPECT_EQ(st["popup"]["stars"], 3);
    EXPECT_EQ(st["level"]["rightAnswers"], 18);
    ASSERT_EQ(st["level"]["answers"].size(), 3u);
    for (const auto& region : st["level"]["answers"]) {
        EXPECT_EQ(region.size(), 6u);
        for (const auto& [name, right] : region.items()) EXPECT_TRUE(right.get<bool>()) << name;
    }
    EXPECT_EQ(app::LevelManager::instance().getLevelScore(0), 3);
    // The popup's drag panel: three perfect columns and the stamp.
    ASSERT_TRUE(waitUntil([&] { return app::EndLevelPopup::current()->armed(); }, 10));
    auto* panel = dynamic_cast<app::DragLevelEndPanelTop*>(app::EndLevelPopup::current()->panel());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->columns().size(), 3u);
    for (const auto& c : panel->columns()) EXPECT_EQ(c.right, 6);
    EXPECT_TRUE(panel->perfect());
    EXPECT_NE(panel->stamp(), nullptr);
}

TEST_P(DragPlayTest, EveryHintOnAWrongMarkGivesNoStarAndTheLoseScreen) {
    const PlayRun run = GetParam();
    enter(0, run.width, run.height, run.lang);
    // The first turn, all wrong: three crosses, then each hint slides to its own mark.
    placeTurnWrong();
    validate();
    ASSERT_TRUE(waitForStep("judging", 1));
    ASSERT_TRUE(waitForStep("correcting", 3));
    EXPECT_EQ(app::GlobalAnimationManager::instance().ticks().size(), 3u);
    const auto judged = levelState()["answers"][0];
    EXPECT_EQ(judged.size(), 3u);
    for (const auto& [name, right] : judged.items()) EXPECT_FALSE(right.get<bool>()) << name;
    ASSERT_TRUE(waitUntil([&] { return step() != "correcting"; }, 2));
    // On their own marks now, which are taken for good.
    for (const auto& [name, right] : judged.items()) {
        auto snap = level()->getSnapByName(name);
        ASSERT_NE(snap, nullptr);
        EXPECT_FALSE(snap->enabled()) << name;
        auto* hint = dynamic_cast<app::Hint*>(host->findAnyObject("hint_" + name));
        ASSERT_NE(hint, nullptr);
        EXPECT_NEAR(hint->x(), snap->x(), 0.5) << name;
    }
    placeTurnWrong();
    validate();
    // The other regions, all wrong as well.
    for (int r = 0; r < 3; ++r) {
        if (r > 0) {
            for (int t = 0; t < 2; ++t) {
                ASSERT_TRUE(waitForStep("placing", 20)) << step();
                placeTurnWrong();
                validate();
                host->advanceFrame();
            }
        }
        script("wait-for object regionNextButton 20\n");
        host->advanceTime(3.5);
        script("tap-object regionNextButton\n");
    }
    ASSERT_TRUE(waitForScreen(app::Game::SCREEN_LOSE, 20)) << "screen " << screen() << " step " << step();
    EXPECT_EQ(app::LevelManager::instance().getLevelScore(0), 0);
    EXPECT_TRUE(state()["popup"].is_null());
}

INSTANTIATE_TEST_SUITE_P(Runs, DragPlayTest,
                         ::testing::Values(PlayRun{"en", 1024, 768}, PlayRun{"en", 1136, 640},
                                           PlayRun{"zh", 1024, 768}, PlayRun{"zh", 1136, 640}),
                         [](const ::testing::TestParamInfo<PlayRun>& info) {
                             return std::string(info.param.lang) + "_" + std::to_string(info.param.width) +
                                    "x" + std::to_string(info.param.height);
                         });

}  // namespace
