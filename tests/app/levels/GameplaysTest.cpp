// The registry of gameplays and the score holder, on their own.
#include "app/support/ProbeCatalogue.h"
#include "app/support/ProbeGameplay.h"

#include "app/display/EndPanelTop.h"
#include "app/game/LevelManager.h"
#include "app/game/ScoreManager.h"
#include "app/game/levels/Gameplays.h"

#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

// Both tests work on process-wide state directly, with no game booted around it. The first takes
// the registry from empty to installed and back, and builds one level in between on a record it
// goes on editing. The second takes the score holder from zero through a clamped value and a reset
// to a refused second construction. Each destroys the shared instance it made at its end, so that
// the next test in the process starts without it.
TEST(Gameplays, ARegisteredGameplayBringsItsLevelPanelAndMusicAndGoesWithThem) {
    EXPECT_FALSE(app::Gameplays::has("Probe"));
    nlohmann::json record = {{"gameplay", "Probe"}};
    EXPECT_EQ(app::Gameplays::create("Probe", nullptr, record), nullptr);
    EXPECT_EQ(app::Gameplays::musicOf("Precision"), "game_music_precision") << "by default, from the name";

    ProbeLevel::install();
    EXPECT_TRUE(app::Gameplays::has("Probe"));
    EXPECT_TRUE(app::EndPanelTop::has("ProbeLevelEndPanelTop")) << "its summary panel with it";
    EXPECT_EQ(app::Gameplays::musicOf("Probe"), "game_music_quizz");
    // No map: the level is built on the catalogue's own record, not a copy.
    const auto dir = std::filesystem::path(::testing::TempDir()) / probe::processUnique("mundora-gameplays");
    std::filesystem::remove_all(dir);
    app::LevelManager::prepare(nlohmann::json{{"levels", nlohmann::json::array({record})}},
                               std::make_shared<engine::PersistentStore>(dir));
    auto level = app::Gameplays::create("Probe", nullptr, record);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelClassName(), "ProbeLevel");
    EXPECT_EQ(level->tutoName(), "ProbeLevelTuto");
    // Compares addresses, not contents. This is why the next lines can edit record and see the
    // level answer differently without building it again: no duration is untimed, 30000 gives
    // 30000, -5 is untimed. It also means record has to outlive the level.
    EXPECT_EQ(&level->configuration(), &record);
    EXPECT_FALSE(level->timed());
    record["duration"] = 30000;
    EXPECT_EQ(level->duration(), 30000);
    record["duration"] = -5;
    EXPECT_FALSE(level->timed()) << "a negative limit is played untimed";
    level->dispose();

    ProbeLevel::uninstall();
    EXPECT_FALSE(app::Gameplays::has("Probe"));
    EXPECT_FALSE(app::EndPanelTop::has("ProbeLevelEndPanelTop"));
    app::LevelManager::destroyInstance();
    std::filesystem::remove_all(dir);
}

TEST(ScoreManager, ASingleInstanceHoldingTheStarsOfThePlay) {
    // Drops an instance left by earlier code, so that the zero read below belongs to a new one.
    app::ScoreManager::destroyInstance();
    auto& scores = app::ScoreManager::instance();
    EXPECT_EQ(scores.currentScore(), 0);
    scores.setCurrentScore(2);
    EXPECT_EQ(app::ScoreManager::instance().currentScore(), 2);
    scores.setCurrentScore(7);
    EXPECT_EQ(scores.currentScore(), 3) << "never more than three stars";
    scores.resetAllScores();
    EXPECT_EQ(scores.currentScore(), 0);
    try {
        app::ScoreManager second;
        FAIL() << "a second instance was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiation failed: Use ScoreManager.instance instead of new.");
    }
    app::ScoreManager::destroyInstance();
}

}  // namespace
