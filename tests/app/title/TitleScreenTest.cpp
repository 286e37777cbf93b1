/*
 * Boots the whole game in a host and drives its title screen through touches, scripts and advanced
 * time, then reads back the display tree, the log, the sound engine and the saved record. Most
 * tests follow one path: boot, wait for the title, let its entrance play, then act and advance
 * time so that fades and screen changes can finish. The fixture's helpers look up objects on the
 * running game, so they only work after boot(). The last test needs no game and checks which web
 * addresses the maker logo agrees to open.
 */
#include "TitleFixture.h"

#include "app/screens/screen_title/ScreenTitle.h"
#include "app/screens/screen_title/ScreenTitleIntroButton.h"
#include "app/screens/screen_title/ScreenTitleIntroButtons.h"
#include "app/screens/screen_title/ScreenTitleLogoKelvo.h"

#include "engine/display/Image.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/PersistentStore.h"
#include "engine/text/TextField.h"

#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <sstream>

using app::Game;
using app::ScreenTitle;
using app::ScreenTitleIntroButtons;

namespace {

class TitleScreenTest : public TitleFixture {
protected:
    // Looks the title up on each call, since coming back to it creates a new one. Call it only
    // while the title is the active screen: for another screen the cast gives null.
    ScreenTitle& title() { return *dynamic_cast<ScreenTitle*>(game().navigator()->activeScreen()); }
    int selectGameMode = 0;
    void countSelections() {
        // Tied to the game's lifetime rather than the title's, so the count goes on after the
        // title has been left and would catch a late second selection.
        game().addEventListener(
            Game::SELECT_GAME_MODE, [this](engine::Event&) { ++selectGameMode; }, game().lifetime());
    }
    // Taken from the bounds on the stage instead of x and y, so the button's pivot and its
    // parent's position do not matter.
    engine::Point playCentre() {
        auto* play = host->findObject(ScreenTitleIntroButtons::BUTTON_PLAY);
        const auto b = play->getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    // Screenshots go to the directory named by the environment variable if it is set, otherwise to
    // the test framework's temporary one.
    std::string shotDir() {
        const char* dir = std::getenv("MUNDORA_TEST_SHOTS");
        return dir ? std::string(dir) : ::testing::TempDir();
    }
};

TEST_F(TitleScreenTest, AScriptFromAFreshInstallReachesTheWorldMapThroughPlay) {
    boot();
    std::ostringstream out, err;
    const std::string script =
        "wait-for screen screenTitle 20\n"
        "wait 2.5\n"
        "expect object makerLogo\n"
        "expect log \"Version Number : \"\n"
        "tap-object playButton\n"
        "wait-for screen screenLoading 5\n"
        "wait-for screen screenWorldMap 20\n"
        "expect state progress.currentLevel 0\n"
        "expect state progress.lastUnlockedLevel 0\n"
        "expect state progress.xp 0\n"
        "expect state finishedLevel null\n"
        "dump state\n";
    // A result of 0 means that every line of the script passed; otherwise the message in err is
    // shown.
    ASSERT_EQ(host->runScriptText(script, out, err), 0) << err.str();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    EXPECT_EQ(framework::ScreenLoader::instance().lastLoadedScreen(), Game::SCREEN_WORLDMAP);

    // The whole output is parsed as a single JSON value, so "dump state" must stay the only
    // command in the script that prints to out.
    const auto state = nlohmann::json::parse(out.str());
    EXPECT_EQ(state["progress"]["levels"], nlohmann::json::array());
    EXPECT_TRUE(state["achievements"].is_object());
    EXPECT_EQ(state["achievements"]["facebook_page_visited"], 0);

    // The progress record on disk holds the defaults.
    const auto file = engine::PersistentStore(dataDir).fileFor(app::LevelManager::LEVELS_SHARED_OBJECT);
    // Checked before parsing, so that a missing file is reported as such and not as a JSON error.
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    // The whole object is compared, so a new field in the default record fails here until it is
    // added to the expected value.
    EXPECT_EQ(
        nlohmann::json::parse(in),
        (nlohmann::json{
            {"levels", nlohmann::json::array()}, {"currentLevel", 0}, {"lastUnlockedLevel", 0}, {"xp", 0}}));
}

TEST_F(TitleScreenTest, ScreenshotsOfTheFinishedTitle) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{1136, 640}}) {
        boot(w, h);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
        host->advanceTime(2.5);  // the entrance and the logo's fade are over
        const std::string path = shotDir() + "/title_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_TRUE(host->screenshot(path)) << path;
        // The sky shows behind everything: a row near the top is blue across the whole width.
        auto frame = host->capture();
        ASSERT_TRUE(frame);
        const auto* pixels = static_cast<const std::uint8_t*>(frame->pixels);
        // One hundredth of the way down: row 7 of a frame 768 high.
        const int y = frame->h / 100;
        for (int x = 0; x < frame->w; x += frame->w / 16) {
            // Four bytes a pixel, while pitch is the length of a row in bytes and may be more than
            // the width times four. Byte 2 is compared as blue with byte 0 as red, so a white or
            // grey pixel, where both are equal, fails.
            const std::uint8_t* p = pixels + y * frame->pitch + x * 4;
            EXPECT_GT(p[2], p[0] + 40) << "not sky at x " << x << " of " << path;
        }
        // Called by hand so that the next size boots from a clean state. The framework calls it
        // once more after the test body, so TearDown has to bear a second call.
        TearDown();
    }
}

TEST_F(TitleScreenTest, LayoutOnAWideStage) {
    boot(1136, 640);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    // The stage is always 768 units high here and its width follows the window's shape: 1136 x 768
    // / 640 = 1363.2.
    const float W = static_cast<float>(app::GameContext::stage().width), H = 768;
    ASSERT_NEAR(W, 1363.2f, 1e-3);
    auto& t = title();
    host->advanceTime(2.5);

    // The version's text ends 2 units from the right and bottom edges.
    auto* version = dynamic_cast<engine::TextField*>(t.versionText());
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), app::GlobalContent::VERSION_NUMBER);
    const auto box = version->getBounds(nullptr);
    EXPECT_NEAR(box.x + box.width, W - 2, 1e-3);
    EXPECT_NEAR(box.y + box.height, H - 2, 1e-3);
    // The box above is the field's; these are the bounds of the text inside it. Both are needed,
    // since a field in the right place could still hold text aligned to the left.
    const auto text = version->textBounds();
    EXPECT_NEAR(version->x() + text.x + text.width, W - 2, 1.0) << "aligned right";
    EXPECT_TRUE(engine::Log::contains("Version Number : " + app::GlobalContent::VERSION_NUMBER));

    auto* maker = t.makerLogo();
    EXPECT_NEAR(maker->x() + maker->width(), W - ScreenTitle::MARGE, 1e-3);
    EXPECT_NEAR(maker->y() + maker->height(), H - ScreenTitle::MARGE, 1e-3);
    // Cut to a whole number: 1363.2 becomes 1363, and half of it 681.
    EXPECT_EQ(t.titleLogo()->x(), static_cast<float>(static_cast<int>(W) >> 1));
    EXPECT_NEAR(t.titleLogo()->y(), 0.21f * H, 1e-3);
    EXPECT_FLOAT_EQ(t.titleLogo()->alpha(), 1);
    EXPECT_NEAR(t.buttons()->y(), 0.52f * H, 1e-3);

    // The ships reached their places and only drift a little.
    const struct { float x, y; } places[] = {{0, 0.67f * H}, {0.2f * W, 0.45f * H}, {0.7f * W, 0.7f * H}};
    // The ships already drift by the time they are measured, hence a tolerance of 15 units around
    // each place, such as 954.24, 537.6 for the third.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(t.ship(i)->x(), places[i].x, 15) << "ship " << i + 1;
        EXPECT_NEAR(t.ship(i)->y(), places[i].y, 15) << "ship " << i + 1;
    }
    EXPECT_LT(t.ship(2)->scaleX(), 0) << "the far ship is mirrored";
    const float x0 = t.ship(0)->x(), y0 = t.ship(0)->y();
    host->advanceTime(1);
    // Either axis may be the one that changed, as a drifting ship can come back to the same x or y
    // at the moment of the second look.
    EXPECT_TRUE(t.ship(0)->x() != x0 || t.ship(0)->y() != y0) << "ships drift every frame";
    EXPECT_NEAR(t.ship(0)->x(), x0, 7);

    // The pulse breathes within 5 %.
    float lo = 2, hi = 0;
    for (int i = 0; i < 200; ++i) {
        host->advanceFrame();
        const float s = t.buttons()->playButton()->scaleX();
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, 0.95f, 0.01f);
    EXPECT_NEAR(hi, 1.05f, 0.01f);

    // The music of the title plays.
    EXPECT_EQ(framework::SoundEngine::instance().musicTag(), ScreenTitle::MUSIC);
}

TEST_F(TitleScreenTest, TwoTouchesEndingTogetherAreIgnored) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    countSelections();
    host->advanceTime(1);
    const auto p = playCentre();
    // Both fingers land on the button, 10 units apart. They are lifted below with no frame in
    // between, so the two touches end in the same frame.
    host->touchDown(1, p.x - 5, p.y);
    host->touchDown(2, p.x + 5, p.y);
    host->advanceFrame();
    host->touchUp(1, p.x - 5, p.y);
    host->touchUp(2, p.x + 5, p.y);
    host->advanceTime(1);
    EXPECT_EQ(selectGameMode, 0);
    // The ignored press must leave no trace: a button locked or faded without a selection could
    // not be pressed any more.
    EXPECT_FALSE(title().buttons()->locked());
    EXPECT_FLOAT_EQ(title().buttons()->alpha(), 1);

    // A single touch then counts.
    host->tap(p.x, p.y);
    EXPECT_TRUE(engine::Log::contains(ScreenTitleIntroButtons::BUTTON_PLAY));
    // The press is logged at once, but the selection is raised only after the buttons have faded,
    // so time has to pass before it is counted.
    host->advanceTime(0.6);
    EXPECT_EQ(selectGameMode, 1);
}

TEST_F(TitleScreenTest, ADoubleTapRaisesOneSelection) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    countSelections();
    const auto p = playCentre();
    host->tap(p.x, p.y);
    host->tap(p.x, p.y);
    // The first tap locks the group immediately, before any fade shows, and that is what makes the
    // second tap harmless.
    EXPECT_TRUE(title().buttons()->locked());
    EXPECT_EQ(title().buttons()->lastTouched(), ScreenTitleIntroButtons::BUTTON_PLAY);
    // About half-way through the fade. The wide limits on alpha only ask that it is under way, and
    // the third tap then falls on buttons that are still visible.
    host->advanceTime(0.25);
    EXPECT_GT(title().buttons()->alpha(), 0.2f) << "the group fades out";
    EXPECT_LT(title().buttons()->alpha(), 0.8f);
    host->tap(p.x, p.y);
    host->advanceTime(0.5);
    EXPECT_EQ(selectGameMode, 1);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    // Counted again after the screen change, to catch a selection raised late by one of the extra
    // taps.
    EXPECT_EQ(selectGameMode, 1);
}

TEST_F(TitleScreenTest, ComingBackRestartsTheTitleMusic) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    auto& sound = framework::SoundEngine::instance();
    const int firstMusic = sound.musicId();
    // Without music at this point, the later comparison of ids would pass for any music at all.
    ASSERT_NE(firstMusic, -1);
    EXPECT_EQ(sound.musicTag(), ScreenTitle::MUSIC);

    ASSERT_TRUE(host->tapObject(ScreenTitleIntroButtons::BUTTON_PLAY));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    // Sent from the world map as a bubbling event, so it rises from the screen to the game, as a
    // real request to go back would.
    game().navigator()->activeScreen()->dispatchEventWith(Game::BACK_TO_TITLE, true);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    EXPECT_EQ(sound.musicTag(), ScreenTitle::MUSIC);
    // The tag is the same both times, so only a new id shows that the music was started again
    // rather than left running.
    EXPECT_NE(sound.musicId(), firstMusic) << "played again from its beginning";
    EXPECT_EQ(sound.playingTags(), std::vector<std::string>{ScreenTitle::MUSIC})
        << "every other sound stopped";
    EXPECT_FALSE(title().buttons()->locked()) << "a new title, Play works again";
}

TEST_F(TitleScreenTest, WithoutAWebsiteTheMakerLogoIsOnlyAPicture) {
    // The test build sets no MUNDORA_MAKER_WEBSITE.
    ASSERT_EQ(app::ScreenTitleLogoKelvo::makerWebsite(), "");
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    host->advanceTime(1);
    auto* maker = title().makerLogo();
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->visible()) << "the logo stays as the title shows it";
    EXPECT_FALSE(maker->isLink());
    EXPECT_FALSE(maker->touchable());
    EXPECT_FALSE(host->tapObject(app::ScreenTitleLogoKelvo::NAME)) << "nothing to press";
    // tapObject refuses an object that takes no touch, so the logo's centre is also tapped by
    // position, as a player would do. Nothing may open and the title must stay.
    host->tap(maker->x() + maker->width() / 2, maker->y() + maker->height() / 2);
    host->advanceTime(1);
    EXPECT_EQ(host->runtime().lastOpenedURL(), "");
    EXPECT_EQ(screen(), Game::SCREEN_TITLE);
}

TEST_F(TitleScreenTest, AMakerLogoWithAWebsiteOpensItAndTheGameStays) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    host->advanceTime(1);
    auto& t = title();
    // The address is handed to the constructor, so the link can be tested without the build
    // setting.
    auto linked = std::make_shared<app::ScreenTitleLogoKelvo>("https://games.example.org/mundora");
    // A name of its own, so that tapObject finds this logo and not the one the title already has.
    linked->setName("linkedLogo");
    linked->setPosition(20, 20);
    t.addChild(linked);
    EXPECT_TRUE(linked->isLink());
    ASSERT_TRUE(host->tapObject("linkedLogo"));
    EXPECT_EQ(host->runtime().lastOpenedURL(), "https://games.example.org/mundora");
    host->advanceTime(1);
    EXPECT_EQ(screen(), Game::SCREEN_TITLE);
}

TEST(MakerWebsite, OnlyPlainHttpsAddressesOpen) {
    // openWebsite is given no runtime, yet its result is read from this one, so the runtime has to
    // exist before the cases run. Headless, it records the address.
    engine::Runtime runtime(engine::RuntimeOptions{.virtualTime = true, .headless = true});
    const struct {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://www.maker.example/", true},
        {"https://example.org/games?x=1", true},
        {"http://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://example.org/ --new-window", false},
        {"https://example.org/\"; rm -rf ~", false},
        {"https://example.org/\n", false},
        {" https://example.org/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app::ScreenTitleLogoKelvo::openWebsite(c.url), c.opens) << c.url;
    // The second row is the last one accepted, so finding it here shows that none of the refused
    // addresses after it reached the runtime.
    EXPECT_EQ(runtime.lastOpenedURL(), "https://example.org/games?x=1");
}

}  // namespace
