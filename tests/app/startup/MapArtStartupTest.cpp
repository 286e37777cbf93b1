// The country map art at start-up: read, hidden and on the native layer before Game starts; a missing or
// damaged file stops the start with one line naming it; the flow hides the art over the pause menu.
#include "StartupFixture.h"

#include "app/embedded/EmbeddedData.h"
#include "app/game/IPauseMenu.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapArtData.h"

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"

#include <map>
#include <sstream>
#include <vector>

using app::Game;
using app::GameContext;
using app::MapArtData;
using app::MapCountries;

namespace {

class MapArtStartupTest : public StartupFixture {
protected:
    void SetUp() override { MapCountries::destroyInstance(); }
    void TearDown() override {
        StartupFixture::TearDown();
        MapCountries::destroyInstance();
    }
};

// The program's own data set with the map art replaced (or left out when `art` is null).
std::map<std::string, std::string> builtInWith(const std::string* art) {
    const app::EmbeddedData& own = app::EmbeddedData::builtIn();
    std::map<std::string, std::string> files;
    for (const std::string& name : own.names()) {
        if (name == MapArtData::EMBEDDED_NAME) continue;
        const auto bytes = own.bytes(name);
        files[name] = std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    if (art) files[MapArtData::EMBEDDED_NAME] = *art;
    return files;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

TEST_F(MapArtStartupTest, TheArtIsReadHiddenAndOnTheNativeLayerBeforeGameStarts) {
    boot(1024, 768, "en", [this](Game&) {
        EXPECT_TRUE(art().loaded());
        EXPECT_TRUE(art().attached());
        EXPECT_FALSE(art().visible());
        EXPECT_NE(art().country("france"), nullptr);
        ASSERT_TRUE(Game::services().setMapCountriesVisible);
        Game::services().setMapCountriesVisible(true);
        EXPECT_TRUE(art().visible());
        Game::services().setMapCountriesVisible(false);
        EXPECT_FALSE(art().visible());
    });
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    // No map on the title: the art stays hidden and a tap on France's place reaches nobody.
    EXPECT_FALSE(art().visible());
    int touches = 0;
    art().addEventListener(
        MapCountries::TOUCH, [&touches](engine::Event&) { ++touches; }, art().lifetime());
    art().setPlacement(8, 0, 0.2457f);
    host->tap(517.87f, 346.54f);
    host->advanceFrame();
    EXPECT_EQ(touches, 0);
    art().removeEventListeners(MapCountries::TOUCH);
}

TEST_F(MapArtStartupTest, AMissingOrDamagedFileStopsTheStartWithOneLineNamingIt) {
    const app::EmbeddedData& own = app::EmbeddedData::builtIn();
    const auto real = own.bytes(MapArtData::EMBEDDED_NAME);
    ASSERT_FALSE(real.empty()) << "this program embeds no map art";
    const std::string whole(reinterpret_cast<const char*>(real.data()), real.size());
    const std::string empty, garbage = "GIF89a not the map", half = whole.substr(0, whole.size() / 2),
                             trailing = whole + "x";
    struct Case {
        const char* what;
        const std::string* art;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", nullptr, "missing"},
        {"empty", &empty, "truncated"},
        {"another kind of file", &garbage, "not a country map art file"},
        {"cut in half", &half, "truncated"},
        {"with bytes after the end", &trailing, "unexpected data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::EmbeddedData data(builtInWith(c.art));
        engine::Log::clear();
        int code = 0;
        std::string err;
        {
            engine::Host h(options(1024, 768, "en"));
            ASSERT_TRUE(h.ok()) << h.error();
            app::mundora start(h, appDir());
            start.setEmbeddedData(&data);
            ::testing::internal::CaptureStderr();
            code = h.run([&start](engine::Host&) { return start.createRoot(); });
            err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(start.game(), nullptr) << "Game was created past the failure";
        }
        resetServices();
        EXPECT_EQ(code, 2);
        const auto lines = linesWith(err, "map_countries.bin");
        ASSERT_EQ(lines.size(), 1u) << err;
        EXPECT_EQ(lines[0].rfind("mundora: start-up failed: geography/map_countries.bin: ", 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_FALSE(MapCountries::instance().loaded()) << "a failed run left shapes behind";
    }

    // The same copy with the program's own art starts; its shapes go with the run that chose them.
    const app::EmbeddedData good(builtInWith(&whole));
    {
        engine::Host h(options(1024, 768, "en"));
        app::mundora start(h, appDir());
        start.setEmbeddedData(&good);
        EXPECT_EQ(h.run([&start](engine::Host&) { return start.createRoot(); }), 0);
        EXPECT_TRUE(MapCountries::instance().loaded());
        h.setRoot(nullptr);
    }
    resetServices();
    EXPECT_FALSE(MapCountries::instance().loaded());
}

// A pause menu that leaves the elements alone, so that only the flow acts on the art.
class StillMenu : public engine::Sprite, public app::IPauseMenu {
public:
    void initialize(const framework::KelvoScreen::PausableList&, const std::shared_ptr<framework::KelvoScreen>&) override {}
    void checkSoundMuted() override {}
};

TEST_F(MapArtStartupTest, OpeningThePauseMenuHidesTheArtOverAMap) {
    boot();
    // The flow's own test: the game screen is an empty screen on its assets.
    useEmptyGameScreen();
    Game::services().createPauseMenu = [] { return std::make_shared<StillMenu>(); };
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    raise(Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));

    auto* screenNow = dynamic_cast<engine::DisplayObjectContainer*>(nav().activeScreen());
    ASSERT_NE(screenNow, nullptr);
    auto map = std::make_shared<app::Map>();
    screenNow->addChild(map);
    host->advanceFrame();
    ASSERT_TRUE(art().visible()) << "a map on the stage shows the art";

    raise(Game::PAUSE_GAME, framework::KelvoScreen::PausableList{map}, false);
    ASSERT_TRUE(GameContext::paused());
    EXPECT_FALSE(art().visible());
    raise(Game::RESUME_GAME);
    EXPECT_FALSE(GameContext::paused());
    // The map's own resume brings it back (the real menu resumes its elements as it leaves).
    map->resume();
    EXPECT_TRUE(art().visible());
}

}  // namespace
