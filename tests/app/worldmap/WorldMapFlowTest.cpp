// The campaign map in the real game: what a fresh install shows, the road to a level, and what the
// map plays when it comes back from a finished one (the walk, the unlock, the evolution).
#include "WorldMapFixture.h"

#include "app/game/ILevelCatalogue.h"

#include "engine/display/BrightnessFilter.h"
#include "engine/display/Image.h"
#include "engine/particles/ParticleSystem.h"

#include <unistd.h>

#include <fstream>
#include "app/game/GameContext.h"

using app::Game;
using app::ScreenWorldMap;
using app::ScreenWorldMapButton;

namespace {

// Plays the campaign map inside a booted game and checks it through taps, keys, display objects,
// the JSON state and the level manager. A test boots with a progress record or none, goes from the
// title to the map and, where the return matters, finishes a level and comes back. The tests
// advance the host's clock by hand, often by the map's own durations, so an expectation depends on
// the sum of the steps before it. The finished-level record links the two sides: finishing a level
// leaves it, the map acts it out as a walk, and it has to be gone afterwards.
class WorldMapFlowTest : public WorldMapFixture {
protected:
    static engine::Point place(int level) { return ScreenWorldMap::blimboPlace(level); }
    // Positions may be off by half a unit and the scale by a thousandth, which leaves room for a
    // tween sampled at frame steps. The point is in the map layer's coordinates, not the stage's.
    void expectMascotAt(engine::Point p, float scale) {
        EXPECT_NEAR(blimbo().x(), p.x, 0.5f);
        EXPECT_NEAR(blimbo().y(), p.y, 0.5f);
        EXPECT_NEAR(blimbo().scaleX(), scale, 1e-3f);
    }
    // The search starts at 0, so a result of 0 means that no button is brighter than its plain
    // look.
    float maxBrightness() {
        float b = 0;
        for (int i = 0; i < ScreenWorldMap::NB_LEVELS; ++i) b = std::max(b, button(i).brightness());
        return b;
    }
};

// Runs as one host script, so the whole road is a single assertion and scriptErrors names the step
// that failed. The wait of 2 covers the fade, the pop-up and the walk, and the wait of 0.6 lets
// the popup slide in before its buttons are tapped.
TEST_F(WorldMapFlowTest, AFreshInstallOpensLevelOneAloneAndItsPopupLeadsToTheGameScreen) {
    bootWith(nullptr);
    ASSERT_EQ(script("wait-for screen screenTitle 20\n"
                     "tap-object playButton\n"
                     "wait-for screen screenWorldMap 20\n"
                     "expect state worldMap.unlocked [0]\n"
                     "expect state worldMap.scroll 0\n"
                     "expect state worldMap.popupLevel null\n"
                     "wait 2\n"
                     "expect state worldMap.mascotLevel 0\n"
                     "expect state worldMap.mascotForm 0\n"
                     "expect state worldMap.walking false\n"
                     "expect state finishedLevel null\n"
                     "tap-object levelButton0\n"
                     "expect state worldMap.popupLevel 0\n"
                     "wait 0.6\n"
                     "expect object popupCloseButton\n"
                     "tap-object popupPlayButton\n"
                     "wait-for screen screenGame 20\n"
                     "expect state progress.currentLevel 0\n"),
              0)
        << scriptErrors.str();
    EXPECT_FALSE(host->state().contains("worldMap")) << "the map's state goes with the map";
}

TEST_F(WorldMapFlowTest, TheFirstShowingPopsTheMascotUpInTheMiddleAndWalksItToLevelOne) {
    bootWith(nullptr);
    ASSERT_TRUE(toWorldMap());
    // Until the fade-in is over the mascot is parked left of the stage.
    EXPECT_EQ(blimbo().x(), -500);
    EXPECT_FALSE(map().mascotLevel());
    EXPECT_EQ(sound().musicTag(), ScreenWorldMap::MUSIC);
    EXPECT_NEAR(sound().channelVolume(sound().musicId()), ScreenWorldMap::MUSIC_VOLUME, 1e-6);

    afterFadeIn();
    EXPECT_FALSE(app::GlobalContent::firstCharacterAppearance);
    // Passing the mascot's own scale makes the scale check pass by itself, so this line tests the
    // position alone. The scale is still changing here and is only bounded by the next line.
    expectMascotAt({512, 384}, blimbo().scaleX());
    EXPECT_LT(blimbo().scaleX(), 0.5f) << "popping up";
    host->advanceTime(app::ScreenWorldMapBlimbo::FADE_IN_DURATION);
    EXPECT_TRUE(map().walking());
    // mascotLevel names the level the mascot is heading for, so it already reads 0 when the walk
    // begins and not only on arrival.
    EXPECT_EQ(map().mascotLevel(), 0);
    host->advanceTime(ScreenWorldMap::WALK_DURATION);
    EXPECT_FALSE(map().walking());
    expectMascotAt(place(0), 0.5f);
    host->advanceTime(1);
    EXPECT_EQ(maxBrightness(), 0) << "nothing else happens";
    EXPECT_EQ(button(0).type(), ScreenWorldMapButton::ACTIVE);
    EXPECT_EQ(button(1).type(), ScreenWorldMapButton::INACTIVE);

    // Shown again without a finished level: the mascot stands at its level, no walk.
    raise(Game::BACK_TO_TITLE, {}, false);
    ASSERT_TRUE(toWorldMap());
    afterFadeIn();
    expectMascotAt(place(0), 0.5f);
    EXPECT_FALSE(map().walking());
    host->advanceTime(1);
    expectMascotAt(place(0), 0.5f);
}

// Follows one win at the frontier through its stages: the locked look on return, the walk, the
// flash and the opening. The level manager is ahead of the map until the mascot arrives.
TEST_F(WorldMapFlowTest, AfterTheFurthestLevelTheMascotWalksOnAndTheNextButtonLightsUp) {
    bootWith(nullptr);
    ASSERT_TRUE(toWorldMap());
    // Lets the first showing's pop-up and walk end, so that the walk seen later can only come from
    // the finished level.
    host->advanceTime(2);
    ASSERT_TRUE(playThroughPopup(0));
    ASSERT_TRUE(finishAndReturn(0, 2));

    // Until the mascot gets there, the level just opened looks locked.
    EXPECT_EQ(levels().lastUnlockedLevel(), 1);
    EXPECT_EQ(levels().currentLevel(), 1);
    EXPECT_EQ(button(1).type(), ScreenWorldMapButton::INACTIVE);
    EXPECT_EQ(button(1).lookName(), ScreenWorldMapButton::INACTIVE_TEXTURE);
    // The look's name carries the best stars and the kind of level: two stars from
    // finishAndReturn(0, 2), and a drag level.
    EXPECT_EQ(button(0).lookName(), "level_active_2_stars_drag");
    // This list tells what the map shows as open, so it still lacks level 1 although
    // lastUnlockedLevel is already 1.
    EXPECT_EQ(mapState()["unlocked"], nlohmann::json::array({0}));
    EXPECT_EQ(mapState()["stars"][0], 2);
    EXPECT_EQ(blimbo().xp(), 0);

    afterFadeIn();
    expectMascotAt(place(0), 0.5f);
    EXPECT_TRUE(map().walking());
    EXPECT_EQ(mapState()["mascotLevel"], 1);
    EXPECT_EQ(mapState()["walking"], true);
    host->advanceTime(ScreenWorldMap::WALK_DURATION / 2);
    // Loose bounds on purpose: half-way along, the mascot must have left its level to the right
    // without dropping 189 or more. The exact path is free to change.
    EXPECT_GT(blimbo().x(), place(0).x + 1);
    EXPECT_LT(blimbo().y(), place(0).y + 189);
    host->advanceTime(ScreenWorldMap::WALK_DURATION / 2);

    // Arrived: the button flashes white, takes the look of its kind, and opens.
    expectMascotAt(place(1), 0.5f);
    // The record is gone on arrival. If it stayed, the next showing would have a finished level to
    // act out again.
    EXPECT_EQ(host->state()["finishedLevel"], nullptr);
    // The type changes at once, while the texture waits for the flash to hide the swap.
    EXPECT_EQ(button(1).type(), ScreenWorldMapButton::ACTIVE);
    // FLASH_DURATION is one leg of the flash, the rise or the fall. Half of it is therefore
    // mid-rise, with the old texture still in place.
    host->advanceTime(ScreenWorldMapButton::FLASH_DURATION / 2);
    EXPECT_GT(button(1).brightness(), 0.3f);
    auto* filter = dynamic_cast<engine::BrightnessFilter*>(button(1).filter().get());
    ASSERT_NE(filter, nullptr);
    // The button's own number and the filter that draws it have to agree, or the flash would run
    // without being seen.
    EXPECT_FLOAT_EQ(filter->brightness(), button(1).brightness());
    EXPECT_EQ(button(1).lookName(), ScreenWorldMapButton::INACTIVE_TEXTURE);
    // Completes the rise and goes 0.05 past it, so the texture has been swapped at the peak.
    host->advanceTime(ScreenWorldMapButton::FLASH_DURATION / 2 + 0.05);
    EXPECT_EQ(button(1).lookName(), "level_active_0_stars_quizz");
    // The second leg: 2 * FLASH_DURATION + 0.05 after arrival the brightness is back to exactly 0.
    host->advanceTime(ScreenWorldMapButton::FLASH_DURATION);
    EXPECT_EQ(button(1).brightness(), 0);
    EXPECT_EQ(mapState()["unlocked"], nlohmann::json::array({0, 1}));

    ASSERT_TRUE(host->tapObject("levelButton1"));
    EXPECT_EQ(mapState()["popupLevel"], 1);
}

// The record puts the player at level 1 in form 0, and winning that level raises the XP to 1. The
// map then has two things to play in order, the walk to level 2 and the evolution.
TEST_F(WorldMapFlowTest, AnEvolutionLevelGrowsTheMascotIntoItsNextFormAtTheCentre) {
    bootWith(progress(1, 1, 0, {2}));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    ASSERT_TRUE(playThroughPopup(1));
    // Level 2 is followed by the corrida: the map shows after the minigame.
    ASSERT_TRUE(finishAndReturn(1, 3));
    EXPECT_EQ(levels().playerXP(), 1);
    EXPECT_EQ(blimbo().xp(), 0) << "built in the form before the evolution";
    EXPECT_EQ(mapState()["mascotForm"], 0);

    afterFadeIn();
    EXPECT_TRUE(map().walking());
    host->advanceTime(ScreenWorldMap::WALK_DURATION);
    expectMascotAt(place(2), 0.5f);
    // The evolution begins as the walk ends, so the mascot still stands on its level at half size
    // in this frame.
    EXPECT_TRUE(map().evolving());
    EXPECT_EQ(mapState()["evolving"], true) << "a script waits for the evolution's end";
    // The button opens on arrival and does not wait for the evolution.
    EXPECT_EQ(button(2).type(), ScreenWorldMapButton::ACTIVE);

    // To the point under the stage's centre, at full size.
    const engine::Point centre = map().mapLayer()->globalToLocal({512, 384});
    host->advanceTime(ScreenWorldMap::EVOLVE_MOVE_DURATION);
    // The centre was converted into the map layer's coordinates, because the mascot moves with the
    // layer and its x and y are not stage positions.
    expectMascotAt(centre, 1);
    // The flip: narrower, then the new form with a fanfare and stars, wider again.
    host->advanceTime(app::ScreenWorldMapBlimbo::FLIP_DURATION * 0.9);
    // FLIP_DURATION is the narrowing half alone. At nine tenths of it the image is well under full
    // width but still shows the old form.
    EXPECT_LT(blimbo().image()->scaleX(), 0.6f);
    EXPECT_EQ(blimbo().xp(), 0);
    // The last tenth plus 0.02 steps just past the narrowest point, where the form is swapped.
    host->advanceTime(app::ScreenWorldMapBlimbo::FLIP_DURATION * 0.1 + 0.02);
    EXPECT_EQ(blimbo().xp(), 1);
    EXPECT_EQ(mapState()["mascotForm"], 1);
    EXPECT_TRUE(playing(app::ScreenWorldMapBlimbo::EVOLVE_SOUND));
    ASSERT_NE(blimbo().stars(), nullptr);
    EXPECT_GT(blimbo().stars()->numParticles(), 0);
    // The widening half takes another FLIP_DURATION and ends at full width.
    host->advanceTime(app::ScreenWorldMapBlimbo::FLIP_DURATION);
    EXPECT_FLOAT_EQ(blimbo().image()->scaleX(), 1);
    // It stays at the centre for a while, then goes back to its level.
    host->advanceTime(ScreenWorldMap::EVOLVE_RETURN_DELAY - 0.5);
    expectMascotAt(centre, 1);
    // Uses up the 0.5 held back from the delay above, then the way back, which takes as long as
    // the way out.
    host->advanceTime(0.5 + ScreenWorldMap::EVOLVE_MOVE_DURATION);
    expectMascotAt(place(2), 0.5f);
    // Evolving stays true through the pause and the return, and ends only when the mascot is on
    // its level again.
    EXPECT_FALSE(map().evolving());
    EXPECT_EQ(mapState()["evolving"], false);
    EXPECT_EQ(host->state()["finishedLevel"], nullptr);

    // Shown again, the mascot keeps its new form.
    raise(Game::BACK_TO_TITLE, {}, false);
    ASSERT_TRUE(toWorldMap());
    EXPECT_EQ(blimbo().xp(), 1);
}

// Level 3 is already open when level 2 is played again, so nothing new opens. The mascot still
// walks on, and the single star earned must not replace the two held.
TEST_F(WorldMapFlowTest, AReplayOfAnEarlierLevelWalksOnWithoutAFlash) {
    bootWith(progress(3, 3, 1, {2, 2, 2}));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    ASSERT_TRUE(playThroughPopup(2));
    ASSERT_TRUE(finishAndReturn(2, 1));
    EXPECT_EQ(levels().currentLevel(), 3);
    afterFadeIn();
    expectMascotAt(place(2), 0.5f);
    EXPECT_TRUE(map().walking());
    float brightest = 0;
    // Steps frame by frame and keeps the maximum, since a flash could rise and fall unnoticed
    // between two coarse samples.
    for (int i = 0; i < 90; ++i) {
        host->advanceFrame();
        brightest = std::max(brightest, maxBrightness());
    }
    expectMascotAt(place(3), 0.5f);
    EXPECT_EQ(brightest, 0);
    EXPECT_EQ(mapState()["unlocked"], nlohmann::json::array({0, 1, 2, 3}));
    EXPECT_EQ(button(2).lookName(), "level_active_2_stars_precision") << "the best stars stay";
}

TEST_F(WorldMapFlowTest, AfterTheLastLevelTheMascotStaysThereAndTheRecordIsCleared) {
    bootWith(progress(35, 35, 4, std::vector<int>(35, 1)));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    // The scroll that puts the map's right end at the stage's right edge: with a content width of
    // 4096 it is 1024 - 4096 = -3072.
    const float leftmost = 1024 - static_cast<float>(map().contentWidth());
    EXPECT_EQ(mapState()["scroll"], leftmost);
    ASSERT_TRUE(playThroughPopup(35));
    // Finishes the level directly on the level manager, so the lastLevel mark can be read before
    // the map uses up the record.
    levels().finishLevel(35, 2);
    ASSERT_TRUE(levels().lastFinishedLevelData()->contains("lastLevel"));
    // The pause menu's Leave.
    raise(Game::BACK_TO_WORLDMAP);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    afterFadeIn();
    EXPECT_TRUE(engine::Log::contains("You just finished the last level"));
    EXPECT_EQ(host->state()["finishedLevel"], nullptr);
    expectMascotAt(place(35), 0.5f);
    // With no next level there is nowhere to walk, so a second later the mascot has not moved.
    host->advanceTime(1);
    EXPECT_FALSE(map().walking());
    expectMascotAt(place(35), 0.5f);
    EXPECT_EQ(blimbo().xp(), 4);
}

// A defeat at the furthest level also opens the next one in the level manager. The way back leads
// through the lose screen and the title, so the finished-level record has to outlive both.
TEST_F(WorldMapFlowTest, AFirstDefeatAtTheFrontierWalksToItAndKeepsTheNextLockedUntilShownAgain) {
    bootWith(progress(2, 2, 1, {1, 1}));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    ASSERT_TRUE(playThroughPopup(2));
    // Zero stars make this a defeat, yet lastUnlockedLevel goes from 2 to 3 below.
    levels().finishLevel(2, 0);
    raise(Game::GAME_LOSE);
    ASSERT_EQ(screen(), Game::SCREEN_LOSE);
    host->advanceTime(4);
    ASSERT_TRUE(host->tapObject("leaveButton"));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));

    ASSERT_TRUE(toWorldMap());
    EXPECT_EQ(levels().lastUnlockedLevel(), 3);
    EXPECT_EQ(button(2).type(), ScreenWorldMapButton::ACTIVE);
    EXPECT_EQ(button(3).type(), ScreenWorldMapButton::INACTIVE);
    afterFadeIn();
    // The walk starts one level before the lost one and ends on it, unlike a win, where it starts
    // on the finished level.
    expectMascotAt(place(1), 0.5f);
    // The walk and then half of the flash's rise, so the button is caught while it brightens.
    host->advanceTime(ScreenWorldMap::WALK_DURATION + ScreenWorldMapButton::FLASH_DURATION / 2);
    expectMascotAt(place(2), 0.5f);
    EXPECT_GT(button(2).brightness(), 0.2f) << "button 3 flashes";
    host->advanceTime(2);
    EXPECT_EQ(button(3).type(), ScreenWorldMapButton::INACTIVE);
    // The tap itself succeeds on a locked button; only the popup state tells that nothing opened.
    ASSERT_TRUE(host->tapObject("levelButton3"));
    EXPECT_EQ(mapState()["popupLevel"], nullptr);

    raise(Game::BACK_TO_TITLE, {}, false);
    // This showing has no finished level to act out, so the buttons follow the level manager and
    // level 3 is open.
    ASSERT_TRUE(toWorldMap());
    EXPECT_EQ(button(3).type(), ScreenWorldMapButton::ACTIVE);
}

TEST_F(WorldMapFlowTest, ALockedLevelGivesNoSoundAndNoPopup) {
    bootWith(nullptr);
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    ASSERT_TRUE(host->tapObject("levelButton4"));
    EXPECT_FALSE(playing("clic"));
    EXPECT_EQ(map().popup(), nullptr);
    EXPECT_EQ(mapState()["popupLevel"], nullptr);
    // The flag says that the map may be dragged, not that a finger is moving it: it is true here
    // with no touch down.
    EXPECT_TRUE(map().dragging());
    // An open one does both.
    ASSERT_TRUE(host->tapObject("levelButton0"));
    EXPECT_TRUE(playing("clic"));
    EXPECT_NE(map().popup(), nullptr);
}

// One press of back has to be enough with the popup open. After 0.4 the map is still up because it
// fades out first, and the title then comes without another key.
TEST_F(WorldMapFlowTest, TheBackButtonAndTheBackKeyReturnToTheTitleAlsoWithThePopupOpen) {
    bootWith(nullptr);
    ASSERT_EQ(script("wait-for screen screenTitle 20\n"
                     "tap-object playButton\n"
                     "wait-for screen screenWorldMap 20\n"
                     "wait 1\n"
                     "tap-object levelButton0\n"
                     "wait 0.6\n"
                     "key back\n"
                     "wait 0.4\n"
                     "expect screen screenWorldMap\n"
                     "wait-for screen screenTitle 10\n"),
              0)
        << scriptErrors.str();

    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    host->advanceTime(1);
    ASSERT_TRUE(host->tapObject("backButton"));
    EXPECT_TRUE(playing("clic"));
    // A second press while the screen fades out changes nothing.
    host->keyBack();
    // The fade is linear, so half its duration gives an alpha near 0.5; the margin of 0.1 absorbs
    // the frame steps.
    host->advanceTime(ScreenWorldMap::FADE_DURATION / 2);
    auto* fade = host->findVisibleObject("worldMapFade");
    ASSERT_NE(fade, nullptr);
    EXPECT_NEAR(fade->alpha(), 0.5f, 0.1f);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    // This message belongs to a refused level, so its absence shows that leaving did not also ask
    // for one.
    EXPECT_FALSE(engine::Log::contains("is not unlocked yet"));
}

// Refuses every level, as the flow does for a locked one.
class RefusingCatalogue : public app::ILevelCatalogue {
public:
    int currentLevel() const override { return app::LevelManager::instance().currentLevel(); }
    // The refusal itself. The current level and the level data come from the real level manager,
    // so only the choice fails.
    bool setCurrentLevel(int) override { return false; }
    void nextLevel() override {}
    std::optional<nlohmann::json> getLevelData(int level) const override {
        return app::LevelManager::instance().getLevelData(level);
    }
    bool hasLastFinishedLevelData() const override { return false; }
};

TEST_F(WorldMapFlowTest, ALevelTheFlowRefusesLeavesTheMapAsItWasWithItsPopupWorking) {
    bootWith(progress(0, 1, 0, {1}));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    // Swapped in after the map is built, so level 1 shows as open and its popup can be reached
    // before the refusal.
    app::GameContext::setLevels(std::make_shared<RefusingCatalogue>());
    ASSERT_TRUE(host->tapObject("levelButton1"));
    host->advanceTime(0.6);
    ASSERT_TRUE(host->tapObject("popupPlayButton"));
    // The level is asked for once the fade has ended, so the refusal can be seen only after the
    // full fade; 0.1 is slack.
    host->advanceTime(ScreenWorldMap::FADE_DURATION + 0.1);
    EXPECT_TRUE(engine::Log::contains("Level 1 is not unlocked yet!"));
    EXPECT_EQ(screen(), Game::SCREEN_WORLDMAP);
    EXPECT_EQ(host->findVisibleObject("worldMapFade"), nullptr);
    EXPECT_EQ(mapState()["popupLevel"], 1);
    // Play normally turns Close off, so this tap also proves that the refusal gave the popup its
    // buttons back.
    ASSERT_TRUE(host->tapObject("popupCloseButton"));
    EXPECT_EQ(mapState()["popupLevel"], nullptr);
    host->advanceTime(0.6);
    EXPECT_EQ(map().popup(), nullptr);
    EXPECT_TRUE(map().dragging());
    ASSERT_TRUE(host->tapObject("backButton"));
    EXPECT_TRUE(waitForScreen(Game::SCREEN_TITLE));
}

TEST_F(WorldMapFlowTest, PlacesWithoutALevelInTheCatalogueStayLockedAndAnEmptyCatalogueOpensNothing) {
    namespace fs = std::filesystem;
    struct Case {
        int levels;
        std::vector<int> unlocked;
    };
    // The progress record claims level 30 in both cases, so the catalogue's length is what limits
    // the open levels: three entries give 0, 1 and 2, and none gives an empty list.
    for (const Case& c : {Case{3, {0, 1, 2}}, Case{0, {}}}) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels");
        // An application directory with a shorter catalogue.
        const fs::path dir =
            fs::path(::testing::TempDir()) /
            ("mundora-worldmap-short-" + std::to_string(c.levels) + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left. Symbolic links are
        // removed without touching the directories they point to.
        fs::remove_all(dir);
        fs::create_directories(dir / "data/game/levels");
        // The assets are linked, not copied, so levels.json is the only thing that differs from
        // the built application.
        for (const char* sub : {"fonts", "textures", "audio"})
            fs::create_directory_symlink(fs::path(MUNDORA_BUILD_DIR) / sub, dir / sub);
        std::ifstream in(fs::path(MUNDORA_BUILD_DIR) / "data/game/levels/levels.json");
        auto catalogue = nlohmann::json::parse(in);
        catalogue["levels"].erase(catalogue["levels"].begin() + c.levels, catalogue["levels"].end());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the game boots.
        std::ofstream(dir / "data/game/levels/levels.json") << catalogue.dump();

        boot(1024, 768, "en", dir.string() + "/",
             [this](Game&) { writeProgressRecord(dataDir, progress(2, 30, 0)); });
        ASSERT_TRUE(toWorldMap());
        host->advanceTime(2);
        EXPECT_EQ(mapState()["unlocked"], nlohmann::json(c.unlocked));
        // Taps the first place past the catalogue's end: levelButton3 for three levels,
        // levelButton0 for none.
        ASSERT_TRUE(host->tapObject("levelButton" + std::to_string(c.levels)));
        EXPECT_EQ(mapState()["popupLevel"], nullptr);
        // Called by hand so that the next case boots afresh. GoogleTest calls it again after the
        // test body, so it has to bear being run twice in a row.
        TearDown();
    }
}

}  // namespace
