// The speaker button in the running game: it loads the recording of the player's language, shows
// once it is in, plays it through the sound engine and releases it when it goes; it stays hidden for
// a name without a recording, while speaking is off and in a build without recordings (where the
// pause menu has no speech button either).
#include "app/support/GameFixture.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/LevelManager.h"
#include "app/screens/pause/ButtonSound.h"
#include "app/screens/pause/ButtonSpeech.h"
#include "app/screens/pause/PauseMenu.h"
#include "app/speech/SpeakButton.h"
#include "app/speech/Speech.h"

#include "engine/audio/Sound.h"
#include "engine/display/Stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The English directory stands for all five languages: once it exists, a recording missing in
// another language is a failure and not a reason to skip.
bool recorded() {
    return fs::is_directory(fs::path(MUNDORA_BUILD_DIR) / "audio/speech/en");
}

class SpeakButtonTest : public GameFixture {
protected:
    // Tests here turn speaking off, and that choice goes into the progress record, so sharing a
    // data directory would carry it into the next test.
    SpeakButtonTest() : GameFixture("mundora-speak", DataDir::FreshPerTest) {}

    void startOnTitle(const std::string& lang = "en", const std::string& dir = appDir()) {
        boot(1024, 768, lang, dir);
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_TITLE));
    }
    // The caller holds a shared pointer, so a button taken off the stage lives on until the test
    // resets it as well.
    std::shared_ptr<app::SpeakButton> place(std::vector<std::string> keys) {
        auto button = std::make_shared<app::SpeakButton>(std::move(keys));
        button->setPosition(500, 400);
        host->stage().addChild(button);
        return button;
    }
    /// Frames until the button shows (false after `seconds`).
    bool shows(const app::SpeakButton& button, double seconds = 2) {
        // Looks before each frame and once more after the loop, so a button that appears in the
        // last frame still counts. The limit is counted in frame time, not by the clock on the
        // wall.
        for (double t = 0; t < seconds; t += host->frameTime()) {
            if (button.visible()) return true;
            host->advanceFrame();
        }
        return button.visible();
    }
    std::vector<std::string> playing() { return sound().playingTags(); }
    bool isPlaying(const std::string& tag) {
        const auto p = playing();
        return std::find(p.begin(), p.end(), tag) != p.end();
    }
};

// Boots the game anew for each language and follows one button from loading through playing to
// release.
TEST_F(SpeakButtonTest, ATouchSaysTheNameInThePlayersLanguage) {
    if (!recorded()) GTEST_SKIP() << "built without espeak-ng";
    for (const char* lang : {"en", "es", "fr", "pt", "zh"}) {
        SCOPED_TRACE(lang);
        startOnTitle(lang);
        auto button = place({"france"});
        // No frame has run since the button was placed, so its load cannot have been taken in yet.
        EXPECT_FALSE(button->visible()) << "hidden until its recording is in";
        ASSERT_TRUE(shows(*button));
        EXPECT_TRUE(sound().hasSoundRegistered("say_france"));
        // The recording of this language, not of another one.
        auto loaded = app::GameContext::assets()->getSound("say_france").as<engine::Sound>();
        ASSERT_NE(loaded, nullptr);
        // The tag say_france is the same in all languages and cannot tell which file was loaded.
        // The length of the recording does: it is compared with the file read straight from this
        // language's path.
        auto own = engine::Sound::load(appDir() + app::Speech::pathOf(lang, "FRANCE"));
        ASSERT_NE(own, nullptr);
        EXPECT_DOUBLE_EQ(loaded->duration(), own->duration());

        ASSERT_TRUE(host->tapObject("speakButton"));
        EXPECT_TRUE(isPlaying("say_france"));
        EXPECT_EQ(host->state()["speech"]["speaking"], "say_france");
        // Five seconds outlast the recording, which RecordingsContentTest requires to be shorter
        // than four.
        host->advanceTime(5);
        EXPECT_FALSE(isPlaying("say_france")) << "it ends by itself";
        EXPECT_TRUE(host->state()["speech"]["speaking"].is_null());

        // The test still holds the button, so the sound has to be given back on removal and not
        // only when the object is destroyed.
        button->removeFromParent(true);
        EXPECT_FALSE(sound().hasSoundRegistered("say_france")) << "released with the button";
        EXPECT_FALSE(app::GameContext::assets()->hasSound("say_france"));
    }
}

TEST_F(SpeakButtonTest, SeveralKeysAreSaidOneAfterTheOther) {
    if (!recorded()) GTEST_SKIP() << "built without espeak-ng";
    startOnTitle();
    auto button = place({"SPEAK_PRECISION_QUESTION", "japan"});
    ASSERT_TRUE(shows(*button));
    button->speak();
    // The title's music may be playing too; the voice started last and so stands at the end of the
    // list.
    EXPECT_EQ(playing().back(), "say_speak_precision_question");
    bool heardJapan = false;
    // Stops at the first frame in which the second key is heard, the moment when an overlap with
    // the first would show. The 600 frames only bound the wait.
    for (int i = 0; i < 600 && !heardJapan; ++i) {
        host->advanceFrame();
        heardJapan = isPlaying("say_japan");
        if (heardJapan) {
            EXPECT_FALSE(isPlaying("say_speak_precision_question")) << "never both at once";
        }
    }
    EXPECT_TRUE(heardJapan);

    // A second button interrupts the first: one voice at a time.
    auto other = place({"brazil"});
    ASSERT_TRUE(shows(*other));
    // No frame passes between the two calls, so the second has to silence the first by itself and
    // also drop the key still waiting behind it.
    button->speak();
    other->speak();
    EXPECT_TRUE(isPlaying("say_brazil"));
    EXPECT_FALSE(isPlaying("say_speak_precision_question"));
}

// The keys differ only in case but give the same tag, say_peru, so both buttons depend on one
// registered sound. It must outlive the first removal and go with the second.
TEST_F(SpeakButtonTest, TwoButtonsShareARecordingUntilTheLastGoes) {
    if (!recorded()) GTEST_SKIP() << "built without espeak-ng";
    startOnTitle();
    auto a = place({"peru"});
    auto b = place({"PERU"});
    ASSERT_TRUE(shows(*a));
    ASSERT_TRUE(shows(*b));
    a->removeFromParent(true);
    a.reset();
    EXPECT_TRUE(sound().hasSoundRegistered("say_peru"));
    b->speak();
    EXPECT_TRUE(isPlaying("say_peru"));
    b->removeFromParent(true);
    EXPECT_FALSE(sound().hasSoundRegistered("say_peru"));
    EXPECT_FALSE(isPlaying("say_peru")) << "its sound stops with the last button";
}

// The button goes before a single frame has run, with its load still under way. The second that
// follows lets the load finish, and its result must not be registered because no owner is left to
// release it.
TEST_F(SpeakButtonTest, AButtonGoneBeforeItsLoadEndedLeavesNothingBehind) {
    if (!recorded()) GTEST_SKIP() << "built without espeak-ng";
    startOnTitle();
    auto button = place({"chile"});
    button->removeFromParent(true);
    button.reset();
    host->advanceTime(1);
    EXPECT_FALSE(sound().hasSoundRegistered("say_chile"));
    EXPECT_FALSE(app::GameContext::assets()->hasSound("say_chile"));
}

TEST_F(SpeakButtonTest, HiddenForAnUnknownNameAndWhileSpeakingIsOff) {
    if (!recorded()) GTEST_SKIP() << "built without espeak-ng";
    startOnTitle();
    // Unknown names and names that are not plain keys never reach the file system's other corners.
    for (const char* key : {"atlantis", "../../data/game/levels/levels", "", "FRANCE/../JAPAN"}) {
        auto button = place({key});
        EXPECT_FALSE(shows(*button, 0.5)) << key;
        // Calls speak() directly, since a hidden button cannot be tapped: it must do nothing even
        // when asked from code.
        button->speak();
        EXPECT_TRUE(host->state()["speech"]["speaking"].is_null()) << key;
        button->removeFromParent(true);
    }
    // The first key has a recording and the second has none; one gap hides the whole button, so it
    // never says half a sentence.
    auto partly = place({"SPEAK_QUIZZ_CAPITAL", "atlantis"});
    EXPECT_FALSE(shows(*partly, 0.5)) << "every key must have its recording";

    auto button = place({"france"});
    ASSERT_TRUE(shows(*button));
    button->speak();
    // Two effects with different timing: the voice stops within this call, whereas the button
    // hides only in the next frame, hence the frame before its visibility is checked.
    app::Speech::setEnabled(false);
    EXPECT_FALSE(isPlaying("say_france")) << "turning speaking off silences it at once";
    host->advanceFrame();
    EXPECT_FALSE(button->visible());
    EXPECT_FALSE(host->tapObject("speakButton"));
    app::Speech::setEnabled(true);
    // One frame is enough to bring the button back, unlike its first appearance, which waits for
    // the load.
    host->advanceFrame();
    EXPECT_TRUE(button->visible());
}

TEST_F(SpeakButtonTest, ABuildWithoutRecordingsRunsWithTheButtonsHidden) {
    // The application directory of a build made without the synthesiser: everything but audio/speech.
    const fs::path dir = fs::path(::testing::TempDir()) / ("mundora-nospeech-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process number may have left, since creating a link
    // over an existing one throws.
    fs::remove_all(dir);
    fs::create_directories(dir / "audio");
    // Links stand in for copies of the build. The audio directory has to be a real one, filled
    // entry by entry below, because a link to it would bring the recordings back.
    for (const auto& e : fs::directory_iterator(MUNDORA_BUILD_DIR))
        if (e.path().filename() != "audio") fs::create_directory_symlink(e.path(), dir / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(MUNDORA_BUILD_DIR) / "audio"))
        if (e.path().filename() != "speech")
            fs::create_directory_symlink(e.path(), dir / "audio" / e.path().filename());

    // The slash is needed because paths are appended to this string as they are.
    startOnTitle("fr", dir.string() + "/");
    EXPECT_FALSE(app::Speech::available());
    EXPECT_EQ(host->state()["speech"]["available"], false);
    auto button = place({"france"});
    EXPECT_FALSE(shows(*button, 1));
    button->speak();
    EXPECT_TRUE(playing().empty() || !isPlaying("say_france"));

    auto menu = std::make_shared<app::PauseMenu>();
    EXPECT_EQ(menu->speechBtn(), nullptr) << "no setting for what the build cannot say";
    EXPECT_NE(menu->soundBtn(), nullptr);
    menu->dispose();
    // The game is shut down before its directory disappears. remove_all deletes the links
    // themselves and does not follow them, so the build's files stay.
    shutdown();
    fs::remove_all(dir);
}

TEST_F(SpeakButtonTest, ThePauseMenusSpeechButtonSitsAboveTheSoundButtonAndFollowsTheSetting) {
    if (!recorded()) GTEST_SKIP() << "built without espeak-ng";
    startOnTitle();
    auto menu = std::make_shared<app::PauseMenu>();
    auto* speech = menu->speechBtn();
    ASSERT_NE(speech, nullptr);
    auto* snd = menu->soundBtn();
    // y grows downwards, so the speech button's lower edge must be a smaller number than the sound
    // button's top; y of at least 0 keeps it from sticking out above.
    EXPECT_EQ(speech->x(), snd->x());
    EXPECT_LT(speech->y() + speech->height(), snd->y()) << "above it, not over it";
    EXPECT_GE(speech->y(), 0);
    // The menu is not on the stage, so the event is sent to the button directly instead of tapping
    // it. Each one flips the setting, and the first must show in the progress record at once.
    speech->dispatchEventWith(engine::Event::TRIGGERED, true);
    EXPECT_FALSE(app::Speech::enabled());
    EXPECT_EQ(app::LevelManager::instance().progress()["speech"], false);
    speech->dispatchEventWith(engine::Event::TRIGGERED, true);
    EXPECT_TRUE(app::Speech::enabled());
    menu->dispose();
}

}  // namespace
