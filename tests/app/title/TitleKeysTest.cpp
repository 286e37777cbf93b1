// The keyboard on the title: Space and Enter press Play as a touch would, once.
#include "TitleFixture.h"

#include "app/screens/screen_title/ScreenTitle.h"
#include "app/screens/screen_title/ScreenTitleIntroButtons.h"

#include <SDL.h>

using app::Game;

namespace {

class TitleKeysTest : public TitleFixture {};

TEST_F(TitleKeysTest, SpaceOrEnterPressesPlayOnce) {
    for (const int key : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER}) {
        SCOPED_TRACE(key);
        boot();
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
        int selections = 0;
        game().addEventListener(
            Game::SELECT_GAME_MODE, [&](engine::Event&) { ++selections; }, game().lifetime());
        host->pressKey(key);
        host->advanceFrame();
        EXPECT_TRUE(engine::Log::contains(app::ScreenTitleIntroButtons::BUTTON_PLAY)) << "Play was pressed";
        // A second press while the buttons fade out is a double tap: still one choice.
        host->pressKey(key);
        host->advanceTime(1);
        EXPECT_EQ(selections, 1);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
        // The world map has no main button: the keys do nothing there.
        host->pressKey(key);
        host->advanceTime(1);
        EXPECT_EQ(screen(), Game::SCREEN_WORLDMAP);
    }
}

}  // namespace
