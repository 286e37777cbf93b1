/*
 * Drives the whole game by raising its flow events and advancing the host's frames, then checks
 * which screen shows and what happened to assets, sounds, clock and menus. Tests boot the game,
 * wait for the title and usually go on through the world map to a level, because the later events
 * are meant for those screens. OpenCatalogue and RecordingMenu take the place of the progress
 * store and the pause menu, so a test can set their answers and read what the flow asked of them.
 * Background and foreground calls on the host stand for the player leaving the application and
 * returning.
 */
#include "ShellFixture.h"

#include "app/support/StandInMinigames.h"

#include "app/game/IGameAssets.h"
#include "app/game/ILevelCatalogue.h"
#include "app/game/IPauseMenu.h"

#include "engine/display/Sprite.h"
#include "engine/runtime/Runtime.h"

#include "engine/animation/AnimationClock.h"

#include <filesystem>

using app::Game;
using app::GameContext;
using app::GlobalContent;

namespace {

class FlowTest : public ShellFixture {};

TEST_F(FlowTest, StartsOnTheTitleAfterTheLoadingScreenAndThenRunsTheGameClock) {
    boot();
    // No frame has run yet: there is no screen, and the game clock stays detached until the
    // start-up has reached one.
    EXPECT_EQ(screen(), "");
    EXPECT_FALSE(GameContext::gameClockAttached());
    ASSERT_TRUE(waitForScreen(Game::SCREEN_LOADING));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    EXPECT_EQ(loader().lastLoadedScreen(), Game::SCREEN_TITLE);
    EXPECT_TRUE(GameContext::gameClockAttached());
    EXPECT_EQ(host->findAnyObject("splashBackground"), nullptr);
    EXPECT_TRUE(engine::Log::contains("language en"));

    const auto state = host->state();
    EXPECT_EQ(state["screen"], "screenTitle");
    EXPECT_EQ(state["language"], "en");
    EXPECT_EQ(state["paused"], false);
    EXPECT_EQ(state["loader"]["lastLoadedScreen"], "screenTitle");
    EXPECT_EQ(state["sound"]["muted"], false);
    EXPECT_DOUBLE_EQ(state["global"]["STAGE_WIDTH"].get<double>(), 1024);
}

TEST_F(FlowTest, AMissingLevelCatalogueStopsTheStartWithALineNamingIt) {
    // An application directory with everything but the catalogue.
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "mundora-no-levels";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The three resource directories are links into the build, and data is left out, so the level
    // catalogue is the piece that cannot be found.
    for (const char* sub : {"fonts", "textures", "audio"})
        fs::create_directory_symlink(fs::path(MUNDORA_BUILD_DIR) / sub, dir / sub);
    boot(1024, 768, "en", dir.string() + "/");
    // The loop is bounded at 120 frames, so a start that never asks to quit fails the next check
    // instead of hanging the test.
    for (int i = 0; i < 120 && !host->quitRequested(); ++i) host->advanceFrame();
    EXPECT_TRUE(host->quitRequested());
    EXPECT_EQ(host->runtime().requestedExit(), 2) << "a failed start-up exits non-zero";
    EXPECT_TRUE(engine::Log::contains("Start-up stopped: " + dir.string() +
                                      "/data/game/levels/levels.json is missing or not valid JSON"));
    EXPECT_NE(screen(), Game::SCREEN_TITLE);
}

TEST_F(FlowTest, TitleToWorldMapKeepsSharedAssetsAndSwapsTheRest) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    auto& assets = *GameContext::assets();
    // These must hold before the switch, or the later checks that the title's assets are gone
    // would pass for assets that were never loaded.
    ASSERT_TRUE(assets.hasTextureAtlas("title"));
    ASSERT_TRUE(assets.hasSound("title_music"));
    ASSERT_TRUE(sound().hasSoundRegistered("snd_title_btn"));

    raise(Game::SELECT_GAME_MODE);
    EXPECT_EQ(screen(), Game::SCREEN_LOADING);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));

    for (const char* kept : {"interfaces"}) EXPECT_TRUE(assets.hasTextureAtlas(kept)) << kept;
    for (const char* kept : {"clic", "achievement_unlocked"}) {
        EXPECT_TRUE(assets.hasSound(kept)) << kept;
        EXPECT_TRUE(sound().hasSoundRegistered(kept)) << kept;
    }
    EXPECT_FALSE(assets.hasTextureAtlas("title"));
    EXPECT_FALSE(assets.hasTexture("title_background"));
    // A sound lives in two places, the asset store and the sound manager's register, and has to
    // leave both.
    for (const char* gone : {"snd_title_btn", "title_music"}) {
        EXPECT_FALSE(assets.hasSound(gone)) << gone;
        EXPECT_FALSE(sound().hasSoundRegistered(gone)) << gone;
    }
    EXPECT_TRUE(assets.hasTextureAtlas("worldmap0"));
    EXPECT_TRUE(sound().hasSoundRegistered("worldmap_music"));
}

TEST_F(FlowTest, TheLastLoadedScreenShowsAtOnceAndAnAllCachedLoadStillWaits) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    // A new instance, no loading screen between: the old one has gone (its address may well be
    // the new one's, so the lifetime says it, not the address).
    std::weak_ptr<engine::DisplayObject> before = nav().activeScreen()->sharedAs();
    // The title is already the last loaded screen, so the loader builds it again without a loading
    // screen or a new load.
    loader().loadScreen(nullptr, Game::SCREEN_TITLE);
    host->advanceFrame();
    EXPECT_EQ(screen(), Game::SCREEN_TITLE);
    EXPECT_TRUE(before.expired());
    ASSERT_NE(nav().activeScreen(), nullptr);
    EXPECT_FALSE(loader().loading());

    // From a screen without a list, to a list whose assets are all in the store.
    nav().showScreen(Game::SCREEN_WIN);
    host->advanceFrame();
    // The lose screen borrows the title's asset list, which is already in the store, so the time
    // spent on the loading screen is not time spent reading assets.
    loader().setAssetsForScreen(Game::SCREEN_LOSE, GlobalContent::ASSETS_DATA.at(Game::SCREEN_TITLE));
    loader().loadScreen(nullptr, Game::SCREEN_LOSE);
    host->advanceFrame();
    EXPECT_EQ(screen(), Game::SCREEN_LOADING);
    // The loading screen must still stand after 0.3 s and be gone once another 0.2 s have passed,
    // which puts its shortest stay at roughly half a second.
    host->advanceTime(0.3);
    EXPECT_EQ(screen(), Game::SCREEN_LOADING);
    host->advanceTime(0.2);
    EXPECT_EQ(screen(), Game::SCREEN_LOSE);
}

TEST_F(FlowTest, LoaderErrorsCarryTheirMessages) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    try {
        loader().loadScreen(nullptr, "");
        // Reached when nothing was thrown; FAIL() also returns from the test.
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No screen to load");
    }
    loader().loaderScreenID = Game::SCREEN_WIN;  // not a progress display
    try {
        loader().loadScreen(nullptr, Game::SCREEN_WORLDMAP);
        // The frames run inside the try block, so the error is caught whether it comes from the
        // call itself or from a later frame.
        for (int i = 0; i < 5; ++i) host->advanceFrame();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "The loaderScreen must implement ILoading");
    }
}

// A catalogue whose every level is open, recording what the flow asks.
class OpenCatalogue : public app::ILevelCatalogue {
public:
    // Three levels, 0 to 2: level 1 names a minigame and level 2 does not, so both ways out of a
    // finished level can be walked.
    nlohmann::json levels = nlohmann::json::parse(
        R"([{"gameplay":"Drag"},{"gameplay":"Quizz","minigame":"Corrida"},{"gameplay":"Precision","duration":60000}])");
    int current = 0;
    bool finishedPending = false;
    int currentLevel() const override { return current; }
    // An index outside the list is refused and leaves current as it was: 7 fails with three
    // levels, 2 passes.
    bool setCurrentLevel(int level) override {
        if (level < 0 || level >= static_cast<int>(levels.size())) return false;
        current = level;
        return true;
    }
    // At the last level this does nothing, since 2 + 1 = 3 is refused and the result is dropped.
    void nextLevel() override { setCurrentLevel(current + 1); }
    std::optional<nlohmann::json> getLevelData(int level) const override {
        if (level < 0 || level >= static_cast<int>(levels.size())) return std::nullopt;
        return levels[static_cast<std::size_t>(level)];
    }
    // Answers from a flag the test sets by hand; nothing in the catalogue clears it again.
    bool hasLastFinishedLevelData() const override { return finishedPending; }
};

// One long walk in a single boot, where each step starts from the screen the step before left:
// map, level 1, loss and retry, minigame, win, map, level 2, win, title, then level 0 left
// halfway. Moving or removing a step changes the starting point of those after it.
TEST_F(FlowTest, EveryFlowEventLeadsWhereItShould) {
    const StandInMinigames standIns;
    boot();
    // The flow's own test: the game screen is an empty screen on its assets.
    useEmptyGameScreen();
    // The test keeps its own pointer, so it can read current and set finishedPending while the
    // flow uses the same object.
    auto catalogue = std::make_shared<OpenCatalogue>();
    GameContext::setLevels(catalogue);
    std::vector<std::string> resets;
    Game::services().resetAchievements = [&](const std::optional<std::string>& tag) {
        // A missing tag is recorded as the word null, so a call without a tag still leaves an
        // entry to compare.
        resets.push_back(tag.value_or("null"));
    };
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));

    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));

    raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{7});
    // The catalogue refuses 7, so the flow logs the refusal and stays on the map.
    EXPECT_TRUE(engine::Log::contains("Level 7 is not unlocked yet!"));
    EXPECT_EQ(screen(), Game::SCREEN_WORLDMAP);

    raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{1});
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
    // Exactly one entry: the refused level 7 did not reset anything, the accepted level 1 did.
    EXPECT_EQ(resets, std::vector<std::string>{"level_specific"});
    // Set by hand because the game screen is empty here. The check after BACK_TO_TITLE needs a
    // mode that can be cleared.
    GlobalContent::currentMode = GlobalContent::MODE_GAME;

    raise(Game::GAME_LOSE);
    EXPECT_EQ(screen(), Game::SCREEN_LOSE);
    raise(Game::RETRY_GAME, {}, false);  // the last loaded screen: shown at once
    EXPECT_EQ(screen(), Game::SCREEN_GAME);

    // Level 1 names a minigame: the minigame screen, with the current level already advanced.
    raise(Game::FINISH_LEVEL);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_MINIGAME));
    // The level went from 1 to 2 before the minigame screen appeared, so code there that needs the
    // finished level cannot take it from the current one.
    EXPECT_EQ(catalogue->current, 2);
    EXPECT_TRUE(GameContext::assets()->hasTextureAtlas("corrida"));

    // GAME_WIN from the minigame screen is answered once, not again by Game's own listener.
    std::vector<std::string> checks;
    Game::services().checkAchievements = [&](const std::optional<std::string>& tag) {
        checks.push_back(tag.value_or("null"));
    };
    raise(Game::GAME_WIN);
    EXPECT_EQ(screen(), Game::SCREEN_WIN);
    // The comparison is with a list of one entry, so a second answer to the same event would show
    // as a second entry.
    EXPECT_EQ(checks, std::vector<std::string>{"MODE_GAME"});
    // The win moved away from the minigame screen, and FINISH_MINIGAME has to be raised from
    // there, so the screen is put back by hand.
    nav().showScreen(Game::SCREEN_MINIGAME);
    host->advanceFrame();

    // A theme is set first, so that finding none after FINISH_MINIGAME shows that the event
    // cleared it.
    GlobalContent::currentTheme = GlobalContent::CORRIDA;
    raise(Game::FINISH_MINIGAME);
    EXPECT_FALSE(GlobalContent::currentTheme.has_value());
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));

    // Level 2 has no minigame; this time GAME_WIN comes from the game screen and leads to the same
    // win screen.
    raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{2});
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
    raise(Game::GAME_WIN);
    EXPECT_EQ(screen(), Game::SCREEN_WIN);
    raise(Game::BACK_TO_TITLE, {}, false);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    EXPECT_FALSE(GlobalContent::currentMode.has_value());

    // Leaving a level through the pause menu while its result waits advances the level.
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
    // Set once the level is on screen, as if it had just been finished and its result not yet
    // dealt with.
    catalogue->finishedPending = true;
    raise(Game::BACK_TO_WORLDMAP);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    // The level was 0 and the pending result moved it on to 1. With no result waiting, leaving is
    // not expected to advance it.
    EXPECT_EQ(catalogue->current, 1);
}

// A pause menu of the flow's own: records what the flow does with it.
class RecordingMenu : public engine::Sprite, public app::IPauseMenu {
public:
    void initialize(const framework::KelvoScreen::PausableList& elements, const std::shared_ptr<framework::KelvoScreen>&) override {
        count = elements.size();
    }
    void checkSoundMuted() override { ++checks; }
    // Starts at 99, a value no test passes, so reading 0 later proves that initialize ran with the
    // empty list.
    std::size_t count = 99;
    int checks = 0;
};

TEST_F(FlowTest, PauseOpensTheMenuOverTheScreenAndResumeClosesIt) {
    boot();
    // The flow's own test: the game screen is an empty screen on its assets.
    useEmptyGameScreen();
    std::weak_ptr<RecordingMenu> made;
    Game::services().createPauseMenu = [&made] {
        auto m = std::make_shared<RecordingMenu>();
        // The test holds a weak pointer, so the menu's life depends on the game alone, and
        // expired() tells whether the game has let go of it.
        made = m;
        return m;
    };
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));

    raise(Game::PAUSE_GAME, framework::KelvoScreen::PausableList{}, false);
    EXPECT_TRUE(GameContext::paused());
    ASSERT_NE(game().pauseMenu(), nullptr);
    // On the overlay, over the screen, not among the screen's own children.
    EXPECT_EQ(game().pauseMenu()->parent(), game().overlay());
    // The list raised with PAUSE_GAME was empty and reached the menu unchanged: 0, not the initial
    // 99.
    EXPECT_EQ(made.lock()->count, 0u);

    // A trip to the background with the menu open must make it look at the mute state again, once
    // for the whole trip.
    host->background();
    host->advanceFrame();
    host->foreground();
    host->advanceFrame();
    EXPECT_EQ(made.lock()->checks, 1);

    raise(Game::RESUME_GAME);
    EXPECT_FALSE(GameContext::paused());
    EXPECT_EQ(game().pauseMenu(), nullptr);
    // Closing means more than taking the menu off the overlay: no owner may be left holding it.
    EXPECT_TRUE(made.expired());
}

TEST_F(FlowTest, TheOverlayLiesAboveTheScreensAndGoesWithTheScreenItOpenedOver) {
    boot();
    useEmptyGameScreen();
    std::weak_ptr<RecordingMenu> made;
    Game::services().createPauseMenu = [&made] {
        auto m = std::make_shared<RecordingMenu>();
        made = m;
        return m;
    };
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    ASSERT_NE(game().overlay(), nullptr);
    EXPECT_EQ(game().overlay()->name(), "overlay");
    EXPECT_EQ(GameContext::overlay().get(), game().overlay());
    // Children with a higher index are drawn later, so the overlay covers whatever the navigator
    // shows.
    EXPECT_GT(game().getChildIndex(game().overlay()), game().getChildIndex(game().navigator()));
    EXPECT_EQ(game().overlay()->numChildren(), 0);

    // A popup of the title, then a change of screen inside the title (a "change" of its own
    // bubbling up) keeps it; the next screen does not.
    auto popup = std::make_shared<engine::Sprite>();
    std::weak_ptr<engine::Sprite> popupAlive = popup;
    GameContext::overlay()->addChild(popup);
    // The overlay now holds the one remaining reference, so the popup expires when it is removed
    // from there.
    popup.reset();
    // The event bubbles from the screen up to the navigator's parents, where it could be taken for
    // a change of the screen itself.
    nav().activeScreen()->dispatchEventWith(engine::Event::CHANGE, true);
    EXPECT_FALSE(popupAlive.expired());
    raise(Game::SELECT_GAME_MODE);
    EXPECT_TRUE(popupAlive.expired());
    EXPECT_EQ(game().overlay()->numChildren(), 0);

    // The pause menu of a level is gone, and the game no longer paused, once the player has left.
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
    raise(Game::PAUSE_GAME, framework::KelvoScreen::PausableList{}, false);
    ASSERT_FALSE(made.expired());
    EXPECT_TRUE(GameContext::paused());
    // The game is left without RESUME_GAME, so leaving has to close the menu and lift the pause by
    // itself; otherwise the map would start paused.
    raise(Game::BACK_TO_WORLDMAP);
    EXPECT_TRUE(made.expired());
    EXPECT_EQ(game().pauseMenu(), nullptr);
    EXPECT_FALSE(GameContext::paused());
    EXPECT_EQ(game().overlay()->numChildren(), 0);
}

// Run once with sound on and once already muted, because returning has to restore the earlier
// state: a player who had muted the game must not hear it again.
TEST_F(FlowTest, BackgroundDuringALevelSilencesAndFreezesUntilForeground) {
    struct Case {
        bool mutedBefore;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        boot();
        // The flow's own handling: a level would open its pause menu, which keeps the clock stopped.
        useEmptyGameScreen();
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
        raise(Game::SELECT_GAME_MODE);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
        ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
        if (c.mutedBefore) sound().muteEngine();

        bool fired = false;
        engine::Lifetime test;
        // The call is due after 0.5 s of game time. One second in the background must not fire it,
        // and 0.6 s after the return must, so the time away does not count.
        GameContext::gameClock().delayCall([&fired] { fired = true; }, 0.5, test.token());
        host->background();
        host->advanceFrame();
        EXPECT_TRUE(sound().muted());
        EXPECT_FALSE(GameContext::gameClockAttached());
        host->advanceTime(1);
        EXPECT_FALSE(fired);

        host->foreground();
        host->advanceFrame();
        EXPECT_EQ(sound().muted(), c.mutedBefore);
        EXPECT_TRUE(GameContext::gameClockAttached());
        host->advanceTime(0.6);
        EXPECT_TRUE(fired);
        // Ends this case's game so the next boot starts afresh. The framework calls TearDown once
        // more after the test, so it has to bear a repeated call.
        TearDown();
    }
}

TEST_F(FlowTest, BackgroundDuringALoadStopsItUntilForeground) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    // The application leaves before the load's first frame.
    nav().activeScreen()->dispatchEventWith(Game::SELECT_GAME_MODE, true);
    // The loader counts as loading as soon as the event is dispatched, before a frame has run,
    // which is the moment this test interrupts.
    ASSERT_TRUE(loader().loading());
    host->background();
    host->advanceTime(3);
    // The pause reaches the asset store while the loader still reports a load in progress: it is
    // suspended, not cancelled, and can go on after foreground().
    EXPECT_TRUE(GameContext::assets()->loadingPaused());
    EXPECT_TRUE(loader().loading());
    // Nothing advances in the background, the screen switch included: the map waits for the return.
    EXPECT_NE(screen(), Game::SCREEN_WORLDMAP);
    host->foreground();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
}

}  // namespace
