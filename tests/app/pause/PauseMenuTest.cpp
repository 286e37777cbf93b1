/*
 * Drives a whole game through its pause menu with taps, keys and raised events, then checks the
 * menu, the game clock, the sound and a log of what the level's elements were told. A test enters
 * a level first, pauses by the HUD button, the back key, the background or an event, and compares
 * the state before and after. The log belongs to the fixture and gathers pauses and resumes in
 * order, so it can still be read when the level's screen has gone. Tests that loop over cases tear
 * the game down by hand between rounds, since enterLevel boots a new one.
 */
#include "PauseFixture.h"

#include "app/game/GlobalContent.h"

#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Stage.h"
#include "engine/text/TextField.h"

#include <cstdlib>
#include <filesystem>
#include "framework/utils/StageDescription.h"
#include "app/game/GameContext.h"
#include "app/support/TestOwner.h"

using app::Game;
using app::PauseMenu;

namespace {

class PauseMenuTest : public PauseFixture {};

// Two things run on the game clock here, a sliding marker and a delayed call. Both must stand
// still during the pause and then go on without a jump or lost time.
TEST_F(PauseMenuTest, ThePauseButtonFreezesEverythingOnTheGameClockAndResumeGoesOnWhereItStopped) {
    enterLevel();
    auto* screen = level();
    host->advanceTime(1);
    // Due after 1.5 s of game time. The pause below lasts 3 s, so the call would fire during it if
    // the clock still ran.
    screen->callLater(1.5);
    const float before = screen->marker()->x();
    ASSERT_GT(before, 0) << "the marker slides on the game clock";

    tap("pauseButton");
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->parent(), app::GameContext::overlay().get());
    EXPECT_TRUE(app::GameContext::paused());
    EXPECT_FALSE(app::GameContext::gameClockAttached());
    EXPECT_EQ(menuState(), (nlohmann::json{{"open", true}, {"credits", false}}));
    // The elements are told in the order in which the screen lists them, and once each.
    EXPECT_EQ(screen->log, (PauseLog{"first.pause", "second.pause"}));
    EXPECT_TRUE(shows("resumeButton") && shows("leaveButton") && shows("soundButton") &&
                shows("creditsButton"));
    // Read after the tap, which may itself let a little time pass before the clock stops. The next
    // check therefore allows the distance the marker covers in two frames of 1/60 s.
    const float stopped = screen->marker()->x();
    EXPECT_NEAR(stopped, before, 2 * PauseTestScreen::MARKER_END_X / PauseTestScreen::MARKER_SECONDS / 60);

    host->advanceTime(3);
    EXPECT_FLOAT_EQ(screen->marker()->x(), stopped);
    EXPECT_FALSE(screen->delayedCallFired);
    // Touches on the shade reach nothing below it: the HUD's button is covered.
    host->tap(40, 40);
    // Counted on the overlay, not asked of the game, which hands out a single menu: a second one
    // stacked over the first would show up here.
    EXPECT_EQ(menusShown(), 1);

    tap("resumeButton");
    EXPECT_EQ(screen->resumeAnswers, 1);
    EXPECT_EQ(game().pauseMenu(), nullptr);
    EXPECT_EQ(menusShown(), 0);
    EXPECT_FALSE(app::GameContext::paused());
    EXPECT_TRUE(app::GameContext::gameClockAttached());
    EXPECT_EQ(menuState(), (nlohmann::json{{"open", false}, {"credits", false}}));
    // The log adds up over the level, so the two pauses come first, followed by the resumes in the
    // same order.
    EXPECT_EQ(screen->log, (PauseLog{"first.pause", "second.pause", "first.resume", "second.resume"}));
    // No jump: the marker goes on from where it stopped, at its own speed.
    const float resumed = screen->marker()->x();
    EXPECT_NEAR(resumed, stopped, 2 * PauseTestScreen::MARKER_END_X / PauseTestScreen::MARKER_SECONDS / 60);
    host->advanceTime(1);
    // End position over seconds is the distance covered in one second of game time. A clock that
    // caught up on the 3 s of the pause would put the marker far beyond the half unit allowed.
    EXPECT_NEAR(screen->marker()->x(),
                resumed + PauseTestScreen::MARKER_END_X / PauseTestScreen::MARKER_SECONDS, 0.5);
    EXPECT_FALSE(screen->delayedCallFired) << "the delayed call counts only the time the game ran";
    // 1 s and then 0.5 s of running time make up the 1.5 s asked for, with the 3 s of the pause
    // left out.
    host->advanceTime(0.5);
    EXPECT_TRUE(screen->delayedCallFired);
}

// The credits are opened before the second request, so a menu that was rebuilt or reset would be
// caught by its missing panel even if one menu is still counted.
TEST_F(PauseMenuTest, APauseAskedForWhileTheMenuIsOpenLeavesTheOneMenuAsItIs) {
    struct Case {
        const char* what;
        std::function<void()> ask;
    };
    // The first case repeats the request with the real elements and the second with an empty list.
    // The third sends no pause event itself: it goes through the application's own way to the
    // background.
    const Case cases[] = {
        {"the screen asks again", [this] { raise(Game::PAUSE_GAME, level()->pausableElements(), false); }},
        {"the HUD's button is heard again", [this] { raise(Game::PAUSE_GAME, {}, false); }},
        {"the application goes to the background and comes back",
         [this] {
             host->background();
             host->advanceTime(1);
             host->foreground();
             host->advanceFrame();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enterLevel();
        level()->requestPause();
        host->advanceFrame();
        tap("creditsButton");
        auto* first = menu();
        ASSERT_NE(first, nullptr);

        // The new request must neither pause the elements a second time nor replace the list kept
        // for the resume, not even with the empty list of the second case.
        c.ask();
        EXPECT_EQ(menu(), first);
        EXPECT_EQ(menusShown(), 1);
        EXPECT_TRUE(first->creditsShown()) << "the menu is left as it was";
        EXPECT_EQ(level()->log, (PauseLog{"first.pause", "second.pause"}));
        EXPECT_FALSE(app::GameContext::gameClockAttached());

        // Resume is out of reach while the credits are up, so the panel has to be closed first.
        tap("creditsPanel");
        tap("resumeButton");
        EXPECT_EQ(menusShown(), 0);
        EXPECT_TRUE(app::GameContext::gameClockAttached());
        // Two pauses and two resumes: the elements of the first request are still the ones
        // resumed.
        EXPECT_EQ(level()->log.size(), 4u);
        // Ends this round's game before the next case boots its own. gtest runs TearDown again
        // after the body, so it must bear a repeated call.
        TearDown();
    }
}

// The background silences the sound and opens the menu. Coming back undoes the silence alone, and
// the clock waits for the Resume button.
TEST_F(PauseMenuTest, GoingToTheBackgroundPausesAndTheMenuWaitsForThePlayer) {
    enterLevel();
    const bool mutedBefore = sound().muted();
    host->background();
    host->advanceFrame();
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(app::GameContext::gameClockAttached());
    EXPECT_TRUE(sound().muted());
    host->advanceTime(2);
    host->foreground();
    host->advanceTime(2);
    EXPECT_EQ(sound().muted(), mutedBefore);
    EXPECT_NE(menu(), nullptr) << "the player resumes from the menu";
    EXPECT_FALSE(app::GameContext::gameClockAttached()) << "the menu's stop outlasts the return";
    tap("resumeButton");
    EXPECT_TRUE(app::GameContext::gameClockAttached());
}

// The back key goes to whatever is on top: the credits panel, then the menu, then the screen. A
// step that took two of these at once would fail one of the checks in between.
TEST_F(PauseMenuTest, TheBackKeyResumesFromTheMenuAndClosesTheCreditsFromThePanel) {
    enterLevel();
    auto* screen = level();

    host->keyBack();  // the screen's own: pause
    ASSERT_NE(menu(), nullptr);
    const int clicBefore = newestClic();
    host->keyBack();  // the menu's: resume, without a click
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(screen->resumeAnswers, 1);
    EXPECT_TRUE(app::GameContext::gameClockAttached());
    // Not an equality, because an earlier click may have ended meanwhile, which lowers the newest
    // number, down to 0 when none plays. A new click would have raised it.
    EXPECT_LE(newestClic(), clicBefore);

    host->keyBack();
    ASSERT_NE(menu(), nullptr);
    tap("creditsButton");
    ASSERT_TRUE(menu()->creditsShown());
    const int clicOfCredits = newestClic();
    EXPECT_GT(clicOfCredits, clicBefore) << "the credits button clicks";
    host->keyBack();  // closes the credits, silently; the menu stays
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(menu()->creditsShown());
    EXPECT_TRUE(shows("resumeButton"));
    EXPECT_LE(newestClic(), clicOfCredits);
    EXPECT_EQ(screen->resumeAnswers, 1);
    host->keyBack();  // and then resumes
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(screen->resumeAnswers, 2);
    host->keyBack();  // the screen has its pause back
    EXPECT_NE(menu(), nullptr);
}

TEST_F(PauseMenuTest, LeaveResumesTheElementsAndStartsTheClockBeforeTheWorldMapLoads) {
    enterLevel();
    auto* screen = level();
    // Set after enterLevel, which clears it. Its answer is added behind an @ to the resumes logged
    // from here on.
    probe = [this] { return nav().activeScreenID(); };
    screen->requestPause();
    host->advanceFrame();
    ASSERT_NE(menu(), nullptr);
    tap("leaveButton");
    // Both resumes carry screenGame, which proves that the elements were resumed while the level
    // was still the active screen. The fixture's log is read because the level's screen is on its
    // way out.
    EXPECT_EQ(log, (PauseLog{"first.pause", "second.pause", "first.resume@screenGame",
                             "second.resume@screenGame"}));
    EXPECT_FALSE(app::GameContext::paused());
    EXPECT_EQ(game().pauseMenu(), nullptr);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    EXPECT_TRUE(app::GameContext::gameClockAttached());
    EXPECT_EQ(host->state()["pauseMenu"]["open"], false);
    EXPECT_EQ(host->state()["paused"], false);
}

// Run from both starting states, since the button has to show what the engine does and not merely
// flip its own picture.
TEST_F(PauseMenuTest, TheSoundButtonClicksThenTogglesTheMuteAndShowsTheEnginesState) {
    for (const bool mutedBefore : {false, true}) {
        SCOPED_TRACE(mutedBefore ? "muted before the pause" : "sound on before the pause");
        enterLevel();
        if (mutedBefore) sound().muteEngine();
        level()->requestPause();
        host->advanceFrame();
        auto* button = dynamic_cast<app::ButtonSound*>(host->findObject("soundButton"));
        ASSERT_NE(button, nullptr);
        const auto on = texture(app::ButtonSound::TEXTURE_ON), off = texture(app::ButtonSound::TEXTURE_OFF);
        EXPECT_EQ(button->upState(), mutedBefore ? off : on)
            << "the look follows the engine as the menu opens";

        const int clicBefore = newestClic();
        tap("soundButton");
        EXPECT_EQ(sound().muted(), !mutedBefore);
        EXPECT_EQ(button->upState(), mutedBefore ? on : off);
        // The click gets a new number in both rounds, so it is played even when the tap is the one
        // that mutes.
        EXPECT_GT(newestClic(), clicBefore);
        tap("soundButton");
        EXPECT_EQ(sound().muted(), mutedBefore);
        EXPECT_EQ(button->upState(), mutedBefore ? off : on);

        // The engine changed behind the menu's back: coming back from the background shows it.
        if (mutedBefore)
            sound().unmuteEngine();
        else
            sound().muteEngine();
        // The button does not watch the engine: its picture stays stale until the return from the
        // background. Starting with the sound on, the engine is muted here, yet the button still
        // shows the on texture and changes to off after foreground.
        EXPECT_EQ(button->upState(), mutedBefore ? off : on);
        host->background();
        host->advanceFrame();
        host->foreground();
        host->advanceFrame();
        // The background mutes by itself, so the return must restore the state found on leaving,
        // not the one from when the menu opened.
        EXPECT_EQ(sound().muted(), !mutedBefore);
        EXPECT_EQ(button->upState(), mutedBefore ? on : off);

        tap("resumeButton");
        EXPECT_EQ(sound().muted(), !mutedBefore) << "resuming leaves the sound as the player set it";
        TearDown();
    }
}

TEST_F(PauseMenuTest, TheCreditsTakeTheButtonsPlaceUntilTheyAreTouched) {
    enterLevel();
    std::vector<std::string> heard;
    // The type is captured by value because the loop variable changes, while both listeners write
    // to one list. That keeps the order between the two kinds of event.
    for (const char* type : {app::Credits::CREDITS_DISPLAYED, app::Credits::CREDITS_REMOVED})
        app::GameContext::overlay()->addEventListener(type,
                                                      [&heard, type](engine::Event&) { heard.emplace_back(type); }, testOwner());
    level()->requestPause();
    host->advanceFrame();
    EXPECT_FALSE(shows("creditsPanel"));

    // The second round shows that a closed panel can be opened again, with its touch and its
    // events still working.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("showing " + std::to_string(round + 1));
        tap("creditsButton");
        EXPECT_TRUE(shows("creditsPanel"));
        for (const char* button : {"resumeButton", "leaveButton", "soundButton", "creditsButton"})
            EXPECT_FALSE(shows(button)) << button;
        EXPECT_EQ(menuState(), (nlohmann::json{{"open", true}, {"credits", true}}));

        const auto* body = dynamic_cast<engine::TextField*>(host->findVisibleObject("creditsBody"));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->text(), std::string("Kelvo") + framework::T::instance().trans("CREDITS"));
        for (const char* source : {"Natural Earth", "flag-icons", "i18n-iso-countries", "Fredoka", "SDL2"})
            EXPECT_NE(body->text().find(source), std::string::npos) << source;
        const auto* title = dynamic_cast<engine::TextField*>(host->findVisibleObject("creditsTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), "Credits");

        // A touch anywhere closes them, with a click.
        const int clicBefore = newestClic();
        // Far from the middle, near the lower left corner of the 1024x768 window, to show that the
        // touch need not hit the text.
        host->tap(50, 700);
        EXPECT_FALSE(shows("creditsPanel"));
        EXPECT_TRUE(shows("resumeButton"));
        EXPECT_GT(newestClic(), clicBefore);
        EXPECT_EQ(menuState(), (nlohmann::json{{"open", true}, {"credits", false}}));
    }
    // One pair for each showing: a doubled event or a removal without its display would break the
    // list.
    EXPECT_EQ(heard, (std::vector<std::string>{"CREDITS_DISPLAYED", "CREDITS_REMOVED", "CREDITS_DISPLAYED",
                                               "CREDITS_REMOVED"}));
    EXPECT_FALSE(app::GameContext::gameClockAttached()) << "the credits are part of the pause";
    tap("resumeButton");
    EXPECT_TRUE(app::GameContext::gameClockAttached());
}

// The request lists no elements, so none may be told of the pause, but the clock must stop all the
// same.
TEST_F(PauseMenuTest, AMenuWithoutElementsStillStopsTheGameClock) {
    enterLevel();
    raise(Game::PAUSE_GAME, {}, false);  // the HUD's button, heard by Game as it is
    ASSERT_NE(menu(), nullptr);
    EXPECT_FALSE(app::GameContext::gameClockAttached());
    EXPECT_TRUE(log.empty());
    tap("resumeButton");
    EXPECT_TRUE(app::GameContext::gameClockAttached());
}

TEST_F(PauseMenuTest, AScreenThatGoesWithTheMenuOpenTakesThePauseWithIt) {
    enterLevel();
    level()->requestPause();
    host->advanceFrame();
    // A weak pointer lets the test see whether the menu is freed without keeping it alive itself.
    std::weak_ptr<engine::DisplayObject> first = game().pauseMenu()->sharedAs();
    // The lose screen is shown at once, over the level's assets: the level's screen goes.
    raise(Game::GAME_LOSE);
    EXPECT_EQ(screen(), Game::SCREEN_LOSE);
    EXPECT_TRUE(app::GameContext::gameClockAttached());
    // Nobody pressed Resume, yet the elements get their resumes as the screen goes, so no pause is
    // left without its counterpart.
    EXPECT_EQ(log, (PauseLog{"first.pause", "second.pause", "first.resume", "second.resume"}));

    raise(Game::RETRY_GAME, {}, false);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
    level()->requestPause();
    host->advanceFrame();
    EXPECT_EQ(menusShown(), 1) << "the next pause has its menu";
    // Checked after the next pause has opened its menu: the old one must be released, not kept or
    // shown again.
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(app::GameContext::gameClockAttached());
    tap("resumeButton");
    EXPECT_TRUE(app::GameContext::gameClockAttached());
    EXPECT_FALSE(app::GameContext::paused());
}

// Resumes are expected at once, before the world map is waited for: the two pauses and two resumes
// make four entries.
TEST_F(PauseMenuTest, FinishingTheLevelWhilePausedClosesTheMenu) {
    enterLevel();
    level()->requestPause();
    host->advanceFrame();
    raise(Game::FINISH_LEVEL);
    EXPECT_EQ(game().pauseMenu(), nullptr);
    EXPECT_FALSE(app::GameContext::paused());
    EXPECT_TRUE(app::GameContext::gameClockAttached());
    EXPECT_EQ(log.size(), 4u);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
}

// Every piece inside the stage and none over another, on a 4:3 tablet and two phones.
TEST_F(PauseMenuTest, TheMenuAndTheCreditsFitEveryScreen) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1136, 640}, Size{480, 320}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        enterLevel(size.width, size.height);
        level()->requestPause();
        host->advanceFrame();
        // The measure is the game's stage, read after the boot because it depends on the window
        // size of this round.
        const engine::Rectangle stage{0, 0, static_cast<float>(::framework::StageDescription::current().width),
                                      static_cast<float>(::framework::StageDescription::current().height)};
        const auto inside = [&stage](const engine::Rectangle& r) {
            return r.x >= stage.x && r.y >= stage.y && r.x + r.width <= stage.x + stage.width &&
                   r.y + r.height <= stage.y + stage.height;
        };
        // Boxes that merely touch count as apart: one from 0 to 100 and another starting at 100
        // pass. A gap along one axis is enough.
        const auto apart = [](const engine::Rectangle& a, const engine::Rectangle& b) {
            return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                   b.y + b.height <= a.y;
        };
        // Filled in the order of the names below, so index 0 is Resume and index 1 is Leave. All
        // are measured before the credits take the buttons away.
        std::vector<engine::Rectangle> boxes;
        for (const char* name : {"resumeButton", "leaveButton", "soundButton", "creditsButton"}) {
            auto* button = host->findObject(name);
            ASSERT_NE(button, nullptr) << name;
            boxes.push_back(button->getBounds(nullptr));
            EXPECT_TRUE(inside(boxes.back())) << name;
        }
        // Starting j at i + 1 compares each pair once, six for four buttons, and no box with
        // itself.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_TRUE(apart(boxes[i], boxes[j])) << i << j;
        EXPECT_LT(boxes[0].y, boxes[1].y) << "Resume above Leave";

        tap("creditsButton");
        auto* body = dynamic_cast<engine::TextField*>(host->findVisibleObject("creditsBody"));
        auto* title = dynamic_cast<engine::TextField*>(host->findVisibleObject("creditsTitle"));
        ASSERT_TRUE(body && title);
        // The bounds of the text itself, carried from the field's own coordinates to the stage's.
        // The field's box may be larger than what is written in it.
        const engine::Rectangle text =
            body->getTransformationMatrix(nullptr).transformRect(body->textBounds());
        EXPECT_TRUE(inside(text)) << "the credits' text stays on the stage";
        EXPECT_TRUE(apart(text, title->getTransformationMatrix(nullptr).transformRect(title->textBounds())));
        TearDown();
    }
}

// The longest credits on the narrowest stage (4:3), in every language, at their full size.
TEST_F(PauseMenuTest, TheCreditsOfEveryLanguageFitAtTheirSize) {
    for (const char* lang : {"en", "es", "fr", "pt", "zh"}) {
        SCOPED_TRACE(lang);
        enterLevel(1024, 768, lang);
        level()->requestPause();
        host->advanceFrame();
        tap("creditsButton");
        auto* body = dynamic_cast<engine::TextField*>(host->findVisibleObject("creditsBody"));
        ASSERT_NE(body, nullptr);
        // A field that shrank its text to make it fit would report a smaller size here.
        EXPECT_FLOAT_EQ(body->effectiveFontSize(), app::Credits::BODY_SIZE);
        const engine::Rectangle text =
            body->getTransformationMatrix(nullptr).transformRect(body->textBounds());
        EXPECT_LE(text.y + text.height, ::framework::StageDescription::current().height - app::Credits::BODY_BOTTOM_MARGIN);
        // These three bytes are U+FFFD in UTF-8, the sign put in place of text that cannot be
        // decoded. Chinese characters take several bytes, so a line cut inside one could bring it
        // up.
        for (const auto& line : body->lines())
            EXPECT_EQ(line.find("\xEF\xBF\xBD"), std::string::npos) << line;
        TearDown();
    }
}

// Pause after pause leaves nothing behind: the menus, their buttons and their listeners all go.
TEST_F(PauseMenuTest, PauseRoundsComeBackToTheSameFigures) {
    enterLevel();
    auto* stage = &host->stage();
    const auto round = [&] {
        level()->requestPause();
        host->advanceFrame();
        tap("creditsButton");
        tap("creditsPanel");
        // Tapped twice, so the sound ends the round as it began and the rounds stay alike.
        tap("soundButton");
        tap("soundButton");
        tap("resumeButton");
        host->advanceFrame();
    };
    // A first round before counting, so that anything created once, at the first pause, is not
    // taken for a leak.
    round();
    const int objects = engine::DisplayObject::liveCount();
    const int listeners = stage->listenerCount();
    const auto clock = app::GameContext::gameClock().census();
    for (int i = 0; i < 3; ++i) {
        round();
        EXPECT_EQ(engine::DisplayObject::liveCount(), objects);
        EXPECT_EQ(stage->listenerCount(), listeners);
    }
    // Compared after the three rounds: one tween left by each would show as three more.
    EXPECT_EQ(app::GameContext::gameClock().census().tweens, clock.tweens);
}

// Pictures of the menu and of the credits for a look by eye: run with
// MUNDORA_PAUSE_SHOTS=<directory> --gtest_also_run_disabled_tests.
TEST_F(PauseMenuTest, DISABLED_Screenshots) {
    const char* dir = std::getenv("MUNDORA_PAUSE_SHOTS");
    // Without the variable the pictures go to gtest's temporary directory.
    const std::filesystem::path out = dir ? dir : ::testing::TempDir();
    struct Size {
        int width, height;
    };
    for (const char* lang : {"en", "zh"})
        for (const Size size : {Size{1024, 768}, Size{1136, 640}, Size{480, 320}}) {
            // Keeps the twelve pictures apart, two for each language and size, as in
            // pause_en_1024x768.png and credits_en_1024x768.png.
            const std::string tag =
                std::string(lang) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
            enterLevel(size.width, size.height, lang);
            host->advanceTime(1);
            level()->requestPause();
            host->advanceFrame();
            EXPECT_TRUE(host->screenshot((out / ("pause_" + tag + ".png")).string()));
            tap("creditsButton");
            EXPECT_TRUE(host->screenshot((out / ("credits_" + tag + ".png")).string()));
            TearDown();
        }
}

}  // namespace
