// Pictures of the quiz to look at: a question with a monument and one with a silhouette (both with the
// flag and the capital), an answer judged with the map framing the blinking country, the combo badge
// and the popup's quiz panel with its "Perfect!" stamp; at 1024x768, 1136x640 and 480x320, in English
// and Chinese. They go to $MUNDORA_TEST_SHOTS (default: the test temp directory):
//     MUNDORA_TEST_SHOTS=/tmp/quizz build-test/tests/test_app_quizz --gtest_filter='QuizzLook*'
#include "QuizzFixture.h"

#include "app/display/EndLevelPopup.h"
#include "app/game/levels/quizz_level/QuizzLevelEndPanelTop.h"
#include "app/game/ui/Combo.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Look {
    int width, height;
    const char* lang;
};

std::string lookName(const ::testing::TestParamInfo<Look>& info) {
    return std::string(info.param.lang) + "_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

class QuizzLookTest : public QuizzFixture, public ::testing::WithParamInterface<Look> {
protected:
    fs::path shots() const {
        const char* dir = std::getenv("MUNDORA_TEST_SHOTS");
        fs::path d = dir && *dir ? fs::path(dir) : fs::path(::testing::TempDir()) / "mundora-quizz-shots";
        fs::create_directories(d);
        return d;
    }
    void shoot(const std::string& what) {
        const fs::path file = shots() / ("quizz_" + lookName({GetParam(), 0}) + "_" + what + ".png");
        ASSERT_TRUE(host->screenshot(file.string())) << file;
        taken.push_back(file);
    }
    std::vector<fs::path> taken;
};

TEST_P(QuizzLookTest, QuestionsJudgementComboAndPopup) {
    const Look look = GetParam();
    enterLevel(quizz::quizLevel(quizz::europe()), look.width, look.height, look.lang, 9);
    bool monument = false, silhouette = false, judged = false, combo = false;
    for (int q = 0; q < 10; ++q) {
        ASSERT_TRUE(waitForAnswers());
        const nlohmann::json clues = levelState()["clues"];
        const auto has = [&](const char* kind) {
            return std::find(clues.begin(), clues.end(), kind) != clues.end();
        };
        if (!monument && has("monument")) {
            monument = true;
            shoot("question_monument");
        } else if (!silhouette && has("silhouette")) {
            silhouette = true;
            shoot("question_silhouette");
        }
        const std::string country = levelState()["country"];
        ASSERT_TRUE(host->tapObject(answerName(true)));
        if (!combo && q >= 1) {
            // The badge has popped in.
            host->advanceTime(0.45);
            ASSERT_FALSE(state()["hud"]["combo"].is_null());
            combo = true;
            shoot("combo");
        }
        if (!judged && q >= 2) {
            // Framed and lit: the highlight is on between its blinks.
            ASSERT_TRUE(waitUntil(
                [&] {
                    auto* lit = host->findVisibleObject(country + "_highlight");
                    return lit && lit->alpha() > 0;
                },
                10));
            judged = true;
            shoot("judged");
        }
    }
    EXPECT_TRUE(monument && silhouette && judged && combo);
    ASSERT_TRUE(waitUntil(
        [&] { return app::EndLevelPopup::current() && app::EndLevelPopup::current()->armed(); }, 15));
    auto* panel = dynamic_cast<app::QuizzLevelEndPanelTop*>(app::EndLevelPopup::current()->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->perfect());
    ASSERT_NE(panel->stamp(), nullptr);
    EXPECT_FLOAT_EQ(panel->stamp()->scaleX(), 0.5f);
    // The star meter full.
    host->advanceTime(1.2);
    shoot("popup");
    for (const auto& file : taken) EXPECT_GT(fs::file_size(file), 10000u) << file;
}

INSTANTIATE_TEST_SUITE_P(Screens, QuizzLookTest,
                         ::testing::Values(Look{1024, 768, "en"}, Look{1136, 640, "en"}, Look{480, 320, "en"},
                                           Look{1024, 768, "zh"}, Look{1136, 640, "zh"},
                                           Look{480, 320, "zh"}),
                         lookName);

}  // namespace
