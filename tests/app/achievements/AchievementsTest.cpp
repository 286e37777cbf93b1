/*
 * Exercises achievements from definitions through counters, unlocking and the stored record, and
 * then the banners that announce them. Most tests start a manager with the fixture's run on the
 * shipped definitions, raise counters with addValue, and look at what checkAchievements returns.
 * The manager and the notification queue are shared by the whole process, so the fixture clears
 * them around each test. Banner tests move time by hand through the host, with no real waiting.
 */
#include "app/embedded/EmbeddedData.h"
#include "app/game/GameContext.h"
#include "app/game/achievements/Achievement.h"
#include "app/game/achievements/AchievementProperty.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/achievements/Notification.h"

#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Log.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/store/PersistentRecord.h"
#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using app::AchievementsManager;
using app::Notification;
using nlohmann::json;

namespace {

// Gives each test a headless stage with the game clock attached, an empty notification queue and
// its own store directory.
class AchievementsTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    engine::Host host{engine::HostOptions{
        .screenWidth = 1024, .screenHeight = 768, .headless = true, .nullRenderer = true}};

    void SetUp() override {
        // The instance and queue are process-wide, so leftovers from an earlier test would
        // otherwise leak into this one.
        AchievementsManager::destroyInstance();
        Notification::clearQueue();
        engine::Log::clear();
        host.setStageSize(1024, 768);
        host.setRoot(std::make_shared<engine::Sprite>());
        // Banners animate on the game clock, which moves with the stage only while it is attached
        // to the stage's clock.
        host.stage().clock().add(app::GameContext::gameClockPtr());
        Notification::setStage(host.stage().sharedAs<engine::Stage>());
        // Naming the directory after the running test keeps one test's unlocks out of another's
        // record.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("mundora-achievements-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Files from an aborted earlier run would otherwise count as achievements already
        // unlocked.
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        Notification::clearQueue();
        // The stage belongs to the host, so Notification lets go of it before the host is
        // destroyed with the fixture.
        Notification::setStage(nullptr);
        host.stage().clock().remove(app::GameContext::gameClockPtr().get());
        AchievementsManager::destroyInstance();
        std::filesystem::remove_all(dir);
    }

    // A new run on the shipped definitions.
    AchievementsManager& run(bool enabled) {
        // Destroying the old manager makes the next one start from what is on disk, as a restarted
        // game would. References returned by an earlier call dangle from here on.
        AchievementsManager::destroyInstance();
        // The store is handed over before instance() is called, the order used throughout these
        // tests.
        AchievementsManager::prepare(std::make_shared<engine::PersistentStore>(dir));
        auto& am = AchievementsManager::instance();
        am.load(app::EmbeddedData::builtIn());
        am.enabled = enabled;
        return am;
    }
    std::filesystem::path recordFile() const {
        return engine::PersistentStore(dir).fileFor(AchievementsManager::ACHIEVEMENTS_SHARED_OBJECT);
    }
    // What the game does around a minigame of `theme` that the player was not defeated in.
    AchievementsManager::AchievementList playMinigame(AchievementsManager& am, const std::string& theme) {
        // The order matters: the counter must exist before it is raised, and the check must run
        // before the reset puts it back to 0.
        am.createAchievements(theme);
        am.addValue({"minigame_finished"}, 1);
        auto unlocked = am.checkAchievements(theme);
        // The untagged check runs as well, but its result is dropped; only the theme's unlocks are
        // returned.
        am.checkAchievements();
        am.resetAchievements(std::string("minigame"));
        return unlocked;
    }
};

TEST_F(AchievementsTest, DirectConstructionIsRefused) {
    try {
        AchievementsManager direct;
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiation failed: Use AchievementsManager.instance instead of new.");
    }
}

TEST_F(AchievementsTest, SwitchedOffAMinigameCountsButUnlocksNothing) {
    auto& am = run(false);
    EXPECT_FALSE(am.enabled);
    // The theme is wrapped in std::string explicitly here and in the other direct calls, so the
    // argument is not a bare character pointer.
    am.createAchievements(std::string("corrida"));
    am.addValue({"minigame_finished"}, 1);
    EXPECT_EQ(am.getPropValue("minigame_finished"), 1);
    // The counter stands at 1, which unlocks the achievement in an enabled manager, so the empty
    // result comes from the switch alone.
    EXPECT_TRUE(am.checkAchievements(std::string("corrida")).empty());
    EXPECT_FALSE(am.achievements().at("minigame_corrida_finished")->unlocked);
    EXPECT_TRUE(Notification::queue().empty());
    am.resetAchievements(std::string("minigame"));
    EXPECT_EQ(am.getPropValue("minigame_finished"), 0);
    EXPECT_FALSE(std::filesystem::exists(recordFile())) << "nothing is saved";
}

// Follows one achievement across repeats in the same run, another theme, the file on disk and a
// second run.
TEST_F(AchievementsTest, SwitchedOnATheme_sAchievementUnlocksOnceAndPersists) {
    {
        auto& am = run(true);
        auto unlocked = playMinigame(am, "corrida");
        ASSERT_EQ(unlocked.size(), 1u);
        EXPECT_EQ(unlocked[0]->name(), "minigame_corrida_finished");
        EXPECT_TRUE(
            engine::Log::contains("Unlocked achievement : ACHIEVEMENT_MINIGAME_CORRIDA_FINISHED_TITLE"));
        ASSERT_EQ(Notification::queue().size(), 1u);
        EXPECT_EQ(am.getPropValue("minigame_finished"), 0) << "reset at the end of the minigame";
        EXPECT_EQ(am.unlockedAchievements(), std::vector<std::string>{"minigame_corrida_finished"});

        // The next run of the same minigame: nothing more.
        Notification::clearQueue();
        EXPECT_TRUE(playMinigame(am, "corrida").empty());
        EXPECT_TRUE(Notification::queue().empty());
        // Another theme is its own achievement.
        EXPECT_EQ(playMinigame(am, "savanna").size(), 1u);
    }
    // Reads the file itself, not the manager, to show that both unlocks were written, in the order
    // they happened.
    std::ifstream in(recordFile());
    EXPECT_EQ(json::parse(in)["unlockedAchievements"],
              json::array({"minigame_corrida_finished", "minigame_savanna_finished"}));

    Notification::clearQueue();
    // Same directory, new manager: what it knows of earlier unlocks can only come from the stored
    // record. The reference am is out of scope by now, which matters because run destroys its
    // manager.
    auto& next = run(true);
    EXPECT_TRUE(playMinigame(next, "corrida").empty()) << "unlocked in a previous run";
    next.createAchievements(std::string("corrida"));
    EXPECT_TRUE(next.achievements().at("minigame_corrida_finished")->unlocked);
}

// Adding moves a property only towards meeting its condition: ">" ignores negative amounts and "<"
// ignores positive ones, while the other tests accept both directions.
TEST_F(AchievementsTest, AddingFollowsTheDirectionOfTheTest) {
    // Each property starts at 5, so every expected value below can be worked out from 5 and the
    // amounts added.
    json definitions = {{"properties",
                         {{{"name", "more"}, {"initial", 5}, {"condition", {{"test", ">"}, {"value", 9}}}},
                          {{"name", "less"}, {"initial", 5}, {"condition", {{"test", "<"}, {"value", 0}}}},
                          {{"name", "exact"}, {"initial", 5}, {"condition", {{"test", "=="}, {"value", 3}}}},
                          {{"name", "other"}, {"initial", 5}, {"condition", {{"test", "!="}, {"value", 5}}}},
                          {{"name", "odd"}, {"initial", 5}, {"condition", {{"test", ">="}, {"value", 0}}}}}},
                        {"achievements", json::array()}};
    AchievementsManager::prepare(std::make_shared<engine::PersistentStore>(dir));
    auto& am = AchievementsManager::instance();
    am.load(app::EmbeddedData::builtIn(), &definitions);
    // Rows run in order on the same properties. "more" ignores -1 and stays at 5, then 5 + 5 = 10
    // passes "> 9"; "less" ignores 3, then 5 - 6 = -1 passes "< 0"; "exact" reaches 3 and matches,
    // then moves on to 4 and no longer does.
    const struct {
        const char* name;
        int add;
        int value;
        bool active;
    } cases[] = {
        {"more", -1, 5, false}, {"more", 5, 10, true},  {"less", 3, 5, false},  {"less", -6, -1, true},
        {"exact", -2, 3, true}, {"exact", 1, 4, false}, {"other", 0, 5, false}, {"other", 2, 7, true},
        {"odd", 10, 15, false},  // an unknown test is never active
    };
    for (const auto& c : cases) {
        am.addValue({c.name}, c.add);
        EXPECT_EQ(am.getPropValue(c.name), c.value) << c.name << " + " << c.add;
        EXPECT_EQ(am.properties().at(c.name)->isActive(), c.active) << c.name;
    }
    // "more" already stands at 10, so the first addition would overflow an int and the second
    // starts from the limit.
    am.addValue({"more"}, std::numeric_limits<int>::max());
    am.addValue({"more"}, std::numeric_limits<int>::max());
    EXPECT_EQ(am.getPropValue("more"), std::numeric_limits<int>::max()) << "saturates, never wraps";
    EXPECT_NE(am.getPropData("odd"), nullptr);
    EXPECT_EQ(am.getPropData("absent"), nullptr);
}

// One call names a missing property and an existing one; the missing one must not stop the other
// from being counted.
TEST_F(AchievementsTest, UndefinedPropertiesAreLoggedAndSkipped) {
    auto& am = run(true);
    am.addValue({"mode_finished", "facebook_page_visited"}, 1);
    EXPECT_TRUE(engine::Log::contains("Achievement property \"mode_finished\" is null"));
    EXPECT_EQ(am.getPropValue("mode_finished"), std::nullopt);
    EXPECT_EQ(am.getPropValue("facebook_page_visited"), 1) << "untagged ones exist from the load";
}

// Walks one manager through load, creation by theme, checks and resets, each step relying on the
// state the previous one left.
TEST_F(AchievementsTest, TagsSelectWhatIsCreatedCheckedAndReset) {
    auto& am = run(true);
    // Untagged only after load.
    EXPECT_EQ(am.properties().size(), 2u);
    EXPECT_TRUE(am.achievements().empty());
    // Two themes bring two achievements but one counter, so a single addValue counts towards both.
    am.createAchievements(std::string("baseball"));
    am.createAchievements(std::string("savanna"));
    EXPECT_EQ(am.achievements().size(), 2u);
    ASSERT_TRUE(am.properties().count("minigame_finished"));
    EXPECT_EQ(am.achievements().at("minigame_baseball_finished")->properties()[0],
              am.properties().at("minigame_finished"))
        << "one counter shared by both achievements";

    am.addValue({"minigame_finished", "twitter_page_visited"}, 1);
    EXPECT_TRUE(am.checkAchievements().empty()) << "untagged check: no untagged achievement";
    // Resetting by theme drops that theme's achievement only; the counter keeps its 1 because it
    // carries a different tag.
    am.resetAchievements(std::string("baseball"));
    EXPECT_EQ(am.achievements().size(), 1u);
    EXPECT_EQ(am.getPropValue("minigame_finished"), 1) << "its property has the tag minigame";
    // Without a tag only untagged properties go back to their initial value, so the tagged counter
    // is still 1 and savanna can unlock below.
    am.resetProperties();
    EXPECT_EQ(am.getPropValue("twitter_page_visited"), 0);
    EXPECT_EQ(am.getPropValue("minigame_finished"), 1);
    EXPECT_EQ(am.checkAchievements(std::string("savanna")).size(), 1u);
    EXPECT_TRUE(am.checkAchievements(std::string("baseball")).empty()) << "forgotten until created again";
}

TEST_F(AchievementsTest, BrokenDefinitionsNameTheFile) {
    AchievementsManager::prepare(std::make_shared<engine::PersistentStore>(dir));
    auto& am = AchievementsManager::instance();
    // In turn: a top level that is not an object, no achievements list, a property whose initial
    // value is a string instead of a number, and an achievement with a title but no name.
    const json broken[] = {
        json::array(),
        {{"properties", json::array()}},
        {{"properties", {{{"name", "p"}, {"initial", "0"}, {"condition", {{"test", ">"}, {"value", 0}}}}}},
         {"achievements", json::array()}},
        {{"properties", json::array()}, {"achievements", {{{"title", "T"}}}}},
    };
    for (const auto& b : broken) {
        try {
            am.load(app::EmbeddedData::builtIn(), &b);
            // ADD_FAILURE records the failure without leaving the test, so the remaining documents
            // are still tried.
            ADD_FAILURE() << "accepted " << b.dump();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("achievements.json"), std::string::npos) << e.what();
        }
    }
}

TEST_F(AchievementsTest, ADamagedStoredRecordStartsEmpty) {
    std::filesystem::create_directories(dir);
    // Valid JSON of the wrong shape, a string where a list belongs. The temporary stream closes at
    // the end of the statement, so the file is complete before run reads it.
    std::ofstream(recordFile()) << R"({"unlockedAchievements": "minigame_corrida_finished"})";
    auto& am = run(true);
    EXPECT_TRUE(am.unlockedAchievements().empty());
    // The achievement named in the damaged record can still be unlocked, so none of it was taken
    // over.
    EXPECT_EQ(playMinigame(am, "corrida").size(), 1u);
}

// Both banners are queued at once, but only the front one is on the stage; the second appears when
// the first has gone.
TEST_F(AchievementsTest, TwoNotificationsShowOneAfterTheOther) {
    auto first = std::make_shared<Notification>("first", "one");
    auto second = std::make_shared<Notification>("second", "two");
    first->fadeIn();
    second->fadeIn();
    first->fadeIn();  // already queued
    ASSERT_EQ(Notification::queue().size(), 2u);
    EXPECT_EQ(first->title(), "FIRST");
    EXPECT_EQ(first->parent(), &host.stage());
    EXPECT_EQ(second->parent(), nullptr) << "waits its turn";
    EXPECT_EQ(host.stage().getChildIndex(first.get()), host.stage().numChildren() - 1)
        << "above every screen";
    EXPECT_FLOAT_EQ(first->y(), 0.8f * 768);
    // Centred in whole pixels: the free width is cut to an integer and halved by the shift, so
    // 1024 - 301 = 723 would give 361.
    EXPECT_FLOAT_EQ(first->x(), static_cast<float>(static_cast<int>(1024 - first->width()) >> 1));

    // At 3.2 s the first banner is still fully opaque; 0.45 s later it has faded out, been
    // disposed and made way for the second.
    host.advanceTime(0.3 + 2.9);
    EXPECT_EQ(first->parent(), &host.stage());
    EXPECT_FLOAT_EQ(first->alpha(), 1);
    host.advanceTime(0.1 + 0.35);
    EXPECT_EQ(first->parent(), nullptr) << "gone after 3 s and its fade";
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(second->parent(), &host.stage());

    // A touch on the banner sends it away at once.
    host.advanceTime(0.5);
    // The tap is given in stage coordinates, so the banner's own centre is converted first.
    const auto centre = second->localToGlobal({second->width() / 2, second->height() / 2});
    host.tap(centre.x, centre.y);
    // 0.35 s covers the fade but is far short of the banner's normal stay, so its removal comes
    // from the tap.
    host.advanceTime(0.35);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_TRUE(Notification::queue().empty());
}

TEST_F(AchievementsTest, NotificationsFreezeWithTheGameClock) {
    auto n = std::make_shared<Notification>("t", "d");
    n->fadeIn();
    // With the game clock detached the stage's time still advances by 5 s, yet the banner stays at
    // alpha 0.
    host.stage().clock().remove(app::GameContext::gameClockPtr().get());
    host.advanceTime(5);
    EXPECT_EQ(n->parent(), &host.stage());
    EXPECT_FLOAT_EQ(n->alpha(), 0);
    host.stage().clock().add(app::GameContext::gameClockPtr());
    // The fade-in starts from where it stopped. Had the 5 s been made up, the banner would already
    // be gone.
    host.advanceTime(0.35);
    EXPECT_FLOAT_EQ(n->alpha(), 1);
}

}  // namespace
