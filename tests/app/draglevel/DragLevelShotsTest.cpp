// Screenshots of the drag level at its moments, in English and Chinese, at both texture scales and on
// a wide screen: a turn in progress (the tray, a hint held over the map with its name, the marks), a
// judged turn (ticks, crosses, a wrong hint sliding home), the end-of-region panel with "Perfect!" and
// the popup's drag panel. They go to $MUNDORA_SHOTS_DIR (default: the test temp directory,
// "draglevel-shots").
#include "DragLevelFixture.h"

#include "app/display/GlobalAnimationManager.h"
#include "app/game/display/HintLabel.h"
#include "app/game/levels/drag_level/DragLevelEndPanelTop.h"
#include "app/game/levels/drag_level/EndRegionPanel.h"
#include "app/game/levels/drag_level/DragPerfectStamp.h"
#include "app/game/levels/drag_level/RegionAnswerList.h"

#include <cstdlib>
#include <filesystem>

namespace {

struct Shot {
    const char* lang;
    int width, height;
};

class DragLevelShotsTest : public DragLevelFixture, public ::testing::WithParamInterface<Shot> {
protected:
    std::filesystem::path shotsDir() const {
        const char* env = std::getenv("MUNDORA_SHOTS_DIR");
        std::filesystem::path dir =
            env && *env ? env : std::filesystem::path(::testing::TempDir()) / "draglevel-shots";
        std::filesystem::create_directories(dir);
        return dir;
    }
    void shoot(const std::string& moment) {
        const Shot s = GetParam();
        const auto path = shotsDir() / (std::string("drag_") + moment + "_" + s.lang + "_" +
                                        std::to_string(s.width) + "x" + std::to_string(s.height) + ".png");
        EXPECT_TRUE(host->screenshot(path.string())) << path;
    }
};

TEST_P(DragLevelShotsTest, TheLevelsMoments) {
    const Shot s = GetParam();
    enter(0, s.width, s.height, s.lang);

    // A turn in progress: one hint placed, a second held over the map with its name above it.
    const auto turn = hints();
    ASSERT_EQ(turn.size(), 3u);
    dragHint(turn[0], *snapOf(turn[0].element));
    host->advanceTime(0.1);
    const auto held = hints()[1];
    const auto heldTarget = *snapOf(held.element);
    host->touchDown(0, held.x, held.y);
    host->advanceFrame();
    const engine::Point over{heldTarget.x - 40, heldTarget.y - 30};
    for (int i = 1; i <= 10; ++i) {
        host->touchMove(0, held.x + (over.x - held.x) * i / 10, held.y + (over.y - held.y) * i / 10);
        host->advanceFrame();
    }
    const auto* label = host->findVisibleObject("hintLabel");
    ASSERT_NE(label, nullptr) << "the held hint's name";
    shoot("turn");
    host->touchMove(0, heldTarget.x, heldTarget.y);
    host->advanceFrame();
    host->touchUp(0, heldTarget.x, heldTarget.y);
    host->advanceTime(0.1);
    EXPECT_EQ(host->findVisibleObject("hintLabel"), nullptr);

    // The third one on the first one's mark: it takes the mark, the first goes back to the tray...
    const auto third = hints()[2];
    dragHint(third, *snapOf(turn[0].element));
    host->advanceTime(0.2);
    // ...and the first onto the third's mark: one wrong pair.
    dragHint(hints()[0], *snapOf(third.element));
    host->advanceTime(0.2);
    validate();
    ASSERT_TRUE(waitForStep("correcting", 3)) << step();
    host->advanceTime(0.12);
    EXPECT_EQ(app::GlobalAnimationManager::instance().ticks().size(), 3u);
    shoot("judged");

    // The second turn right; the panel of a region with a wrong pair.
    placeTurnRight();
    validate();
    script("wait-for object regionNextButton 20\n");
    host->advanceTime(3.5);
    script("tap-object regionNextButton\n");

    // The second region all right: "Perfect!" on its panel.
    for (int t = 0; t < 2; ++t) {
        placeTurnRight();
        validate();
    }
    script("wait-for object regionNextButton 20\n");
    ASSERT_TRUE(
        waitUntil([&] { return level()->regionPanel() && level()->regionPanel()->stamp().stamped(); }, 6));
    shoot("panel");
    script("tap-object regionNextButton\n");

    // The last region right; the popup's drag panel.
    for (int t = 0; t < 2; ++t) {
        placeTurnRight();
        validate();
    }
    script("wait-for object regionNextButton 20\n");
    host->advanceTime(3.5);
    script("tap-object regionNextButton\n");
    ASSERT_TRUE(waitUntil(
        [&] { return app::EndLevelPopup::current() && app::EndLevelPopup::current()->armed(); }, 20));
    host->advanceTime(0.6);
    EXPECT_EQ(state()["popup"]["stars"], 2) << "16 right of 18";
    shoot("popup");
}

INSTANTIATE_TEST_SUITE_P(Shots, DragLevelShotsTest,
                         ::testing::Values(Shot{"en", 1024, 768}, Shot{"zh", 1024, 768},
                                           Shot{"en", 1136, 640}, Shot{"zh", 1136, 640}, Shot{"en", 480, 320},
                                           Shot{"zh", 480, 320}),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                             return std::string(info.param.lang) + "_" + std::to_string(info.param.width) +
                                    "x" + std::to_string(info.param.height);
                         });

}  // namespace
