// Game's first screen: the title unless another is chosen before the start; the map explorer opens
// straight from the loading screen, with its controls drawn in the game's pictures.
#include "StartupFixture.h"

#include "app/MapExplorer.h"
#include "app/game/IGameAssets.h"
#include "app/game/display/Map.h"
#include "app/game/display/Zoom.h"
#include "app/screens/explore/ScreenExploreMap.h"

#include "engine/core/Rectangle.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

using app::Game;
using app::GameContext;
using app::ScreenExploreMap;

namespace {

// Boots the whole game headless and checks how its first screen is picked and what the map
// explorer then shows. Calling openFirst in the boot hook, once the root exists but before it
// reaches the stage, makes the explorer the first screen; after the start it throws. The tests
// then advance frames until the load is over, and read the navigator, the loader, the assets and
// the display tree.
class FirstScreenTest : public StartupFixture {};

TEST_F(FirstScreenTest, TheExplorerOpensStraightFromTheLoadingScreen) {
    boot(1024, 768, "en", [](Game& g) { app::MapExplorer::openFirst(g); });
    std::vector<std::string> shown;
    bool titleLoaded = false;
    // The callback runs before the arrival check on every frame, so the explorer itself gets into
    // the list. An ID is added only when it differs from the last one, so many frames on the
    // loading screen count once, while a return to an earlier screen would add an entry.
    ASSERT_TRUE(waitForScreen(ScreenExploreMap::ID, 20, [&] {
        if (shown.empty() || shown.back() != screen()) shown.push_back(screen());
        // The flag stays set once raised, so a title atlas that was loaded and then released
        // during the wait would still be caught.
        if (GameContext::assets() && GameContext::assets()->hasTextureAtlas("title")) titleLoaded = true;
    }));
    EXPECT_EQ(shown, (std::vector<std::string>{"", Game::SCREEN_LOADING, ScreenExploreMap::ID}));
    EXPECT_FALSE(titleLoaded) << "the title's pictures were loaded";
    EXPECT_EQ(loader().lastLoadedScreen(), ScreenExploreMap::ID);
    // Its own list: the world picture and the atlases of its controls.
    for (const char* atlas : {"game", "interfaces"})
        EXPECT_TRUE(GameContext::assets()->hasTextureAtlas(atlas)) << atlas;
    // Pins the length of the explorer's asset list: adding or removing an entry there means
    // changing this number.
    EXPECT_EQ(app::MapExplorer::assets().size(), 6u);
    // The first load is over: the game clock runs and the splash is gone, as after the title's.
    EXPECT_TRUE(GameContext::gameClockAttached());
    EXPECT_EQ(host->findAnyObject("splashBackground"), nullptr);
    EXPECT_EQ(host->state()["screen"], ScreenExploreMap::ID);
}

TEST_F(FirstScreenTest, TheFirstScreenIsChosenBeforeTheStartOnly) {
    boot();
    EXPECT_EQ(game().firstScreenID(), Game::SCREEN_TITLE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    EXPECT_THROW(app::MapExplorer::openFirst(game()), std::logic_error);
    // The refused call must also leave the navigator as it was, with no explorer screen
    // registered.
    EXPECT_FALSE(nav().hasScreen(ScreenExploreMap::ID));
}

// Bounds are given in the stage's coordinates, so objects with different parents can be compared.
// An object that is not found gives a default rectangle, not a failure, so callers check presence
// themselves.
engine::Rectangle boundsOf(engine::Host& host, const char* name) {
    engine::DisplayObject* object = host.findVisibleObject(name);
    if (!object) return {};
    return object->getBounds(&host.stage());
}

TEST_F(FirstScreenTest, TheControlsAreTheGamesPicturesInsideTheStageOnEveryScreen) {
    struct Case {
        int w, h;
        const char* lang;
    };
    // Three screen shapes, about 1.33, 1.78 and 1.5 wide to high, each in another language. Each
    // pass boots anew, which ends the previous game, so pointers from one pass must not be kept
    // for the next.
    for (const Case c : {Case{1024, 768, "en"}, Case{1136, 640, "zh"}, Case{480, 320, "fr"}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        boot(c.w, c.h, c.lang, [](Game& g) { app::MapExplorer::openFirst(g); });
        ASSERT_TRUE(waitForScreen(ScreenExploreMap::ID, 20));
        const auto& assets = *GameContext::assets();
        const std::pair<const char*, const char*> buttons[] = {{"zoomOutButton", "round_button_return"},
                                                               {"outlinesButton", "info_button"}};
        for (const auto& [name, texture] : buttons) {
            // The cast gives null both for a missing object and for one that is not a button; the
            // assertion stops the test before either is dereferenced.
            auto* button = dynamic_cast<engine::Button*>(host->findObject(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->upState(), assets.getTexture(texture)) << name;
        }
        ASSERT_NE(host->findVisibleObject("explorerBar"), nullptr);
        ASSERT_NE(host->findVisibleObject("countryName"), nullptr);

        // The width comes from the running game because it can differ between cases; the height is
        // expected to be 768 in all of them.
        const engine::Rectangle stage{0, 0, static_cast<float>(app::GameContext::stage().width), 768};
        const engine::Rectangle bar = boundsOf(*host, "explorerBar"), name = boundsOf(*host, "countryName"),
                                zoomOut = boundsOf(*host, "zoomOutButton"),
                                outlines = boundsOf(*host, "outlinesButton");
        for (const engine::Rectangle& r : {bar, zoomOut, outlines}) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, stage.width);
            EXPECT_LE(r.y + r.height, stage.height);
        }
        // On a stage 1024 wide, for example, the pill's middle must lie between 511 and 513.
        EXPECT_NEAR(bar.x + bar.width / 2, stage.width / 2, 1) << "the name's pill is centred";
        // Two opposite corners are enough, as both rectangles are upright.
        EXPECT_TRUE(bar.contains(name.x, name.y) && bar.contains(name.x + name.width, name.y + name.height))
            << "the name lies on its pill";
        EXPECT_FALSE(bar.intersects(outlines));
        EXPECT_FALSE(outlines.intersects(zoomOut));
    }
}

TEST_F(FirstScreenTest, TheButtonsZoomBackOutAndToggleTheOutlines) {
    boot(1024, 768, "en", [](Game& g) { app::MapExplorer::openFirst(g); });
    ASSERT_TRUE(waitForScreen(ScreenExploreMap::ID, 20));
    ScreenExploreMap* explorer = ScreenExploreMap::current();
    ASSERT_NE(explorer, nullptr);
    app::Map& map = *explorer->map();
    // Read before any tap: zooming in must pass 1.5 times this scale, and zooming out must return
    // to it.
    const float base = map.scaleX();

    // France, then the return button: the whole world again, and its name back to "World".
    host->tap(517.87f, 346.54f);
    host->advanceTime(3);
    ASSERT_EQ(explorer->lastTappedCountry(), std::optional<std::string>("france"));
    auto* name = dynamic_cast<engine::TextField*>(host->findVisibleObject("countryName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "France");
    ASSERT_GT(map.scaleX(), base * 1.5f);
    ASSERT_TRUE(host->tapObject("zoomOutButton"));
    host->advanceTime(3);
    EXPECT_NEAR(map.scaleX(), base, 1e-4);
    EXPECT_FALSE(map.zoomer()->zoomed());
    EXPECT_EQ(name->text(), "World");

    // The outlines, on and off, with the tick on the button while they are drawn.
    for (const bool on : {true, false}) {
        // Each pass is one tap on the same button, so the second pass depends on the state the
        // first one left.
        ASSERT_TRUE(host->tapObject("outlinesButton"));
        EXPECT_EQ(art().showOutlines(), on);
        EXPECT_EQ(host->findVisibleObject("outlinesOnBadge") != nullptr, on);
    }
}

}  // namespace
