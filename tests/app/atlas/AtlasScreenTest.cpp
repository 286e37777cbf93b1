// The atlas in the real game: the title's globe, the cards (a country, a territory), the zoom to a
// card's element, the pictures given back, the speaker's slot, and the way back to the title.
#include "app/support/GameFixture.h"
#include "app/support/TestOwner.h"

#include "app/game/IGameAssets.h"
#include "app/game/display/Map.h"
#include "app/game/display/Zoom.h"
#include "app/screens/atlas/AtlasCard.h"
#include "app/screens/atlas/ScreenAtlas.h"
#include "app/screens/screen_title/ScreenTitleIntroButtons.h"

#include "engine/display/Quad.h"

#include <gtest/gtest.h>

using app::AtlasCard;
using app::Game;
using app::ScreenAtlas;

namespace {

// Tests open the atlas through the title with openAtlas, ask for a country, then call settle
// before they measure anything, since map and card change over several frames. They check the
// result twice over: on the objects themselves and in the JSON that host->state() reports.
class AtlasScreenTest : public GameFixture {
protected:
    AtlasScreenTest() : GameFixture("mundora-atlas", DataDir::FreshPerTest) {}

    // The checks here are EXPECT because ASSERT returns without a value and cannot stand in a
    // function that returns a reference. The reference belongs to the screen that is open now:
    // once the title is back, ScreenAtlas::current() is null and the reference must not be used.
    ScreenAtlas& openAtlas(int width = 1024, int height = 768, const std::string& lang = "en") {
        boot(width, height, lang);
        EXPECT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
        host->advanceTime(2.5);
        EXPECT_TRUE(host->tapObject("atlasButton"));
        EXPECT_TRUE(waitForScreen(Game::SCREEN_ATLAS, 20));
        host->advanceTime(0.5);
        return *ScreenAtlas::current();
    }
    /// Advances until no zoom runs and the card's pictures are in.
    void settle(ScreenAtlas& atlas) {
        // The limit of 600 frames keeps a zoom or a load that never ends from hanging the test;
        // the expectations after the call then fail instead. A frame runs before the first look,
        // so at least one passes even when nothing seems to move yet.
        for (int i = 0; i < 600; ++i) {
            host->advanceFrame();
            const app::Zoom* z = atlas.map()->zoomer();
            // The zoom and the pictures end independently and either may be last, so both have to
            // be at rest in the same frame.
            if (z->zooming() == app::Zoom::IDLE && !atlas.card()->loading()) break;
        }
        host->advanceFrames(2);
    }
    // False both when the game has no assets object and when that object does not hold the
    // texture.
    static bool stored(const std::string& texture) {
        return app::GameContext::assets() && app::GameContext::assets()->getTexture(texture) != nullptr;
    }
};

TEST_F(AtlasScreenTest, TheGlobeSitsUnderPlayClearOfTheLogoOnEveryScreen) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{1136, 640}, std::pair{480, 320}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        boot(w, h);
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
        host->advanceTime(2.5);
        auto* globe = host->findObject("atlasButton");
        auto* play = host->findObject(app::ScreenTitleIntroButtons::BUTTON_PLAY);
        auto* logo = host->findVisibleObject("titleLogo");
        auto* maker = host->findVisibleObject("makerLogo");
        // The four pointers are dereferenced below, so a missing object has to end the test here.
        ASSERT_TRUE(globe && play && logo && maker);
        // Bounds taken with nullptr are compared with the stage's size and used as tap positions,
        // so these tests count on them being in stage coordinates.
        const engine::Rectangle g = globe->getBounds(nullptr);
        engine::Rectangle p = play->getBounds(nullptr);
        // Play breathes up to 5 % larger about its centre.
        const float grow = 0.06f;
        // Half of the added size goes to each side, which keeps the centre: a button 100 wide at x
        // = 200 becomes 106 wide at x = 197.
        p = {p.x - p.width * grow / 2, p.y - p.height * grow / 2, p.width * (1 + grow),
             p.height * (1 + grow)};
        EXPECT_FALSE(g.intersects(p)) << "the globe covers Play";
        EXPECT_FALSE(g.intersects(logo->getBounds(nullptr))) << "the globe covers the logo";
        EXPECT_FALSE(g.intersects(maker->getBounds(nullptr))) << "the globe covers the maker's logo";
        const auto& stage = app::GameContext::stage();
        EXPECT_GE(g.x, 0);
        EXPECT_LE(g.right(), static_cast<float>(stage.width));
        EXPECT_LE(g.bottom(), static_cast<float>(stage.height) - 10) << "the label stays on the stage";
        // On a stage 1024 wide the globe's middle may lie anywhere from 510 to 514.
        EXPECT_NEAR(g.x + g.width / 2, static_cast<float>(stage.width) / 2, 2) << "centred under Play";
        // Closes this size's game before the next boot. GoogleTest calls TearDown again after the
        // test body, so the fixture has to bear a second call.
        TearDown();
    }
}

TEST_F(AtlasScreenTest, TheGlobeOpensTheAtlasAndTheBackKeyAndButtonLeadBack) {
    openAtlas();
    EXPECT_EQ(loader().lastLoadedScreen(), Game::SCREEN_ATLAS);
    EXPECT_EQ(host->state()["screen"], Game::SCREEN_ATLAS);
    // An open atlas without a chosen country still reports the key, as null; after leaving, the
    // whole "atlas" entry is gone.
    EXPECT_TRUE(host->state()["atlas"]["country"].is_null());
    host->keyBack();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    EXPECT_EQ(ScreenAtlas::current(), nullptr);
    EXPECT_FALSE(host->state().contains("atlas"));

    // The second round runs in the same game, so it also shows that the atlas opens again after it
    // has been closed.
    host->advanceTime(2.5);
    ASSERT_TRUE(host->tapObject("atlasButton"));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_ATLAS, 20));
    host->advanceTime(0.5);
    ASSERT_TRUE(host->tapObject("atlasBackButton"));
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
}

TEST_F(AtlasScreenTest, TheGlobeThenPlayTouchedQuicklyOpenTheAtlasOnce) {
    boot();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    host->advanceTime(2.5);
    int atlas = 0, play = 0;
    // Both listeners are added before the first tap, so that no event is missed. They write to
    // locals by reference, so they must not be called after the test body has returned.
    game().addEventListener(
        Game::OPEN_ATLAS, [&](engine::Event&) { ++atlas; }, testOwner());
    game().addEventListener(
        Game::SELECT_GAME_MODE, [&](engine::Event&) { ++play; }, testOwner());
    ASSERT_TRUE(host->tapObject("atlasButton"));
    // The group is locked while it fades: neither button answers any more.
    const engine::Rectangle globe = host->findVisibleObject("atlasButton")->getBounds(nullptr);
    // The later taps go to coordinates taken from the buttons while they are still visible, so
    // they land where a hurried finger would.
    host->tap(globe.x + globe.width / 2, globe.y + globe.height / 2);
    const engine::Rectangle p =
        host->findVisibleObject(app::ScreenTitleIntroButtons::BUTTON_PLAY)->getBounds(nullptr);
    host->tap(p.x + p.width / 2, p.y + p.height / 2);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_ATLAS, 20));
    // One more second gives a late second opening, or a late Play, time to show up in the counts.
    host->advanceTime(1);
    EXPECT_EQ(atlas, 1);
    EXPECT_EQ(play, 0);
    EXPECT_EQ(screen(), Game::SCREEN_ATLAS);
}

TEST_F(AtlasScreenTest, ATerritoryWithoutRecordShowsItsNameOnly) {
    ScreenAtlas& atlas = openAtlas();
    for (const char* territory : {"greenland", "taiwan", "western_sahara"}) {
        SCOPED_TRACE(territory);
        atlas.showCountry(territory);
        settle(atlas);
        const AtlasCard& card = *atlas.card();
        EXPECT_TRUE(card.territory());
        EXPECT_EQ(card.nameKey(), territory);
        EXPECT_FALSE(card.capital());
        EXPECT_TRUE(card.elements().empty());
        // auto makes a copy, so this is a snapshot taken after settle and does not follow later
        // changes.
        const auto state = host->state()["atlas"];
        EXPECT_EQ(state["country"], territory);
        EXPECT_TRUE(state["card"]["flag"].is_null());
        EXPECT_TRUE(state["card"]["capital"].is_null());
        // The list of elements is an empty array, while the missing flag and capital are null.
        EXPECT_EQ(state["card"]["elements"], nlohmann::json::array());
        EXPECT_NE(state["card"]["name"], territory) << "a display name, not the key";
        EXPECT_TRUE(state["capitalMarker"].is_null());
        EXPECT_EQ(host->findAnyObject("atlasCapitalButton"), nullptr);
        // The card's height follows its content: under 160 with a name alone, over 300 for France
        // below.
        EXPECT_LT(card.cardHeight(), 160);
    }
    // The log is read before France is shown, so nothing that France's pictures log can fail the
    // territories.
    EXPECT_FALSE(engine::Log::contains("refused")) << "a territory asks for no picture";
    EXPECT_FALSE(engine::Log::contains("no shape"));

    // A country after them gets its whole card.
    atlas.showCountry("france");
    settle(atlas);
    EXPECT_FALSE(atlas.card()->territory());
    EXPECT_EQ(host->state()["atlas"]["card"]["flag"], "france_flag");
    EXPECT_GT(atlas.card()->cardHeight(), 300);
}

TEST_F(AtlasScreenTest, TappingAnElementZoomsTheMapToItBesideTheCard) {
    ScreenAtlas& atlas = openAtlas();
    app::Map& map = *atlas.map();
    const auto& stage = app::GameContext::stage();
    // The width left beside a card on the right; places are expected at half of it. With a card
    // 400 wide on a stage of 1024, 576 would stay free and the place would belong at x = 288.
    const float free = static_cast<float>(stage.width) - AtlasCard::WIDTH - 48;
    // Each place stands in the middle of the part of the stage the card leaves free, at the largest zoom
    // (closer than its country's view where that is not already the largest zoom).
    const struct {
        const char* country;
        const char* element;
        double longitude, latitude;
        // The least factor between the country's scale and the element's: 1.5 asks Brazil's view
        // to grow by half, 1.0 only asks that the scale does not shrink.
        float gain;
    } cases[] = {{"brazil", "christ_the_redeemer", -43.2105, -22.9519, 1.5f},
                 {"france", "mont_blanc", 6.8652, 45.8326, 1.0f},
                 {"japan", "mount_fuji", 138.7274, 35.3606, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        atlas.showCountry(c.country);
        settle(atlas);
        // Read after settle, because a scale caught in the middle of the zoom would make the later
        // comparison with gain meaningless.
        const float countryScale = map.scaleX();
        EXPECT_GT(countryScale, *map.zoomer()->baseScale() * 2);
        ASSERT_TRUE(host->tapObject(std::string("atlasElement_") + c.element));
        settle(atlas);
        EXPECT_GE(map.scaleX(), countryScale * c.gain);
        // The gain alone would accept any closer view; this pins the zoom to its upper limit.
        EXPECT_NEAR(map.scaleX(), map.zoomer()->maxScale(), 1e-3f);
        // The position follows the map's present offset and scale, so it is asked for only once
        // the zoom is over.
        const engine::Point place = map.getPlanar(c.longitude, c.latitude);
        EXPECT_NEAR(place.x, free / 2, 12);
        EXPECT_NEAR(place.y, static_cast<float>(stage.height) / 2, 12);
        const auto state = host->state()["atlas"];
        EXPECT_EQ(state["place"], c.element);
        EXPECT_EQ(state["card"]["selected"], c.element) << "its tile is marked";
        // The marker has to sit within half a unit of the place, much tighter than the 12 units
        // the place itself may be off the middle.
        EXPECT_NEAR(state["placeMarker"]["x"].get<float>(), place.x, 0.5);
        EXPECT_NEAR(state["placeMarker"]["y"].get<float>(), place.y, 0.5);
    }
    // Tokyo's marker went along with the map.
    const engine::Point tokyo = map.getPlanar(139.6917, 35.6895);
    // The map still stands at Mount Fuji here. The wide tolerance of 40 only shows that the marker
    // moved with the map, not that it sits exactly on Tokyo.
    EXPECT_NEAR(host->state()["atlas"]["capitalMarker"]["x"].get<float>(), tokyo.x, 40);

    // The globe closes the card and shows the whole world.
    ASSERT_TRUE(host->tapObject("atlasWorldButton"));
    settle(atlas);
    EXPECT_FALSE(atlas.cardShown());
    EXPECT_NEAR(map.scaleX(), *map.zoomer()->baseScale(), 1e-3f);
    EXPECT_TRUE(host->state()["atlas"]["placeMarker"].is_null());
}

TEST_F(AtlasScreenTest, ACountryTooLargeToZoomToKeepsTheCardOffItself) {
    // Russia cannot be framed much closer than the whole world beside a card on the right: the card
    // goes to the left (on a 4:3 stage the map stays at the whole world).
    const struct {
        int w, h;
        // True demands the whole world's scale. False leaves the scale unchecked; it does not
        // demand a different one.
        bool base;
    } cases[] = {{1024, 768, true}, {1136, 640, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Each size boots its own game, so atlas and map are valid only within this pass, up to
        // TearDown.
        ScreenAtlas& atlas = openAtlas(c.w, c.h);
        app::Map& map = *atlas.map();
        atlas.showCountry("russia");
        settle(atlas);
        EXPECT_TRUE(atlas.cardOnLeft());
        EXPECT_EQ(host->state()["atlas"]["cardSide"], "left");
        if (c.base) {
            EXPECT_NEAR(map.scaleX(), *map.zoomer()->baseScale(), 1e-3f) << "the whole world frames it";
        }
        // Its land's middle and Moscow's marker stay clear of the card, the card of the round buttons.
        const engine::Rectangle card = atlas.card()->getBounds(nullptr);
        // Only the middle of the country's box and the capital's marker must stay free; the card
        // may cover other parts of the land.
        const engine::Rectangle russia = map.getCountryMCBounds("russia");
        EXPECT_FALSE(card.contains(russia.x + russia.width / 2, russia.y + russia.height / 2));
        const auto moscow = host->state()["atlas"]["capitalMarker"];
        EXPECT_FALSE(card.contains(moscow["x"].get<float>(), moscow["y"].get<float>()));
        EXPECT_FALSE(card.intersects(host->findVisibleObject("atlasWorldButton")->getBounds(nullptr)));
        EXPECT_FALSE(card.intersects(host->findVisibleObject("atlasBackButton")->getBounds(nullptr)));

        // A country the map zooms to has its card on the right.
        atlas.showCountry("japan");
        settle(atlas);
        // The side is chosen anew for each country: this is the same atlas whose card has just
        // stood on the left.
        EXPECT_FALSE(atlas.cardOnLeft());
        EXPECT_GT(atlas.card()->x(), static_cast<float>(app::GameContext::stage().width) / 2);
        TearDown();
    }
}

TEST_F(AtlasScreenTest, TheCardGivesItsPicturesBackWhenItMovesOnOrGoes) {
    ScreenAtlas& atlas = openAtlas();
    atlas.showCountry("france");
    settle(atlas);
    // Seeing the pictures present first gives their later absence a meaning.
    EXPECT_TRUE(stored("france_flag"));
    EXPECT_TRUE(stored("eiffel_tower"));

    // Japan asked while France's pictures are still loading: only Japan's stay.
    atlas.showWorld();
    settle(atlas);
    atlas.showCountry("brazil");
    // Called on the card with no frame since Brazil was asked for, so Japan's request overtakes a
    // load that cannot have finished being waited for.
    atlas.card()->showCountry("japan");
    settle(atlas);
    // The extra second lets pictures that arrive late be given back, so an absence read now is a
    // lasting one.
    host->advanceTime(1);
    EXPECT_FALSE(stored("france_flag"));
    EXPECT_FALSE(stored("eiffel_tower"));
    EXPECT_FALSE(stored("brazil_flag"));
    EXPECT_FALSE(stored("christ_the_redeemer"));
    EXPECT_TRUE(stored("japan_flag"));
    EXPECT_TRUE(stored("mount_fuji"));
    // Index 2 rests on the order in which the card lists Japan's elements; a change of that order
    // changes what is checked here.
    EXPECT_EQ(host->state()["atlas"]["card"]["elements"][2]["picture"], true);

    // The same country again keeps its pictures through the new load.
    atlas.card()->showCountry("japan");
    // Old and new load want the same textures here, so giving back the old ones must not take away
    // those the card still shows.
    settle(atlas);
    host->advanceTime(1);
    EXPECT_TRUE(stored("japan_flag"));
    EXPECT_EQ(host->state()["atlas"]["card"]["flag"], "japan_flag");

    // Closed, the card holds nothing.
    ASSERT_TRUE(host->tapObject("atlasCardClose"));
    host->advanceFrames(2);
    EXPECT_FALSE(atlas.cardShown());
    EXPECT_TRUE(host->state()["atlas"]["card"].is_null());
    EXPECT_FALSE(stored("japan_flag"));
    EXPECT_FALSE(stored("mount_fuji"));

    // Leaving while a card's pictures load gives them back when the load ends.
    atlas.showCountry("italy");
    // A single frame instead of settle, so that the screen is left without waiting for Italy's
    // pictures.
    host->advanceFrames(1);
    host->keyBack();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    host->advanceTime(1);
    // The question goes to the game's assets and not to the atlas, whose reference is no longer
    // valid at this point.
    EXPECT_FALSE(stored("italy_flag"));
    EXPECT_FALSE(stored("colosseum"));
}

TEST_F(AtlasScreenTest, TheSpeakerSlotHoldsItsButtonBesideTheNameAcrossCountries) {
    ScreenAtlas& atlas = openAtlas();
    AtlasCard& card = *atlas.card();
    auto speaker = std::make_shared<engine::Quad>(40, 40);
    speaker->setName("speakButton");
    card.setSpeakerSlot(speaker);
    // Read once, before a country is shown. The later checks compare with this rectangle, so the
    // slot has to keep its place whatever the name's length.
    const engine::Rectangle slot = card.speakerSlotRect();
    // Both rectangles are in the card's own coordinates, so the card may change its place on the
    // stage. In a slot 60 wide at x = 300, the quad of 40 has to start at 310: both centres are
    // then 330.
    const auto centred = [&] {
        const engine::Rectangle b = speaker->getBounds(&card);
        EXPECT_NEAR(b.x + b.width / 2, slot.x + slot.width / 2, 1e-3);
        EXPECT_NEAR(b.y + b.height / 2, slot.y + slot.height / 2, 1e-3);
    };
    centred();
    EXPECT_LE(slot.right(), AtlasCard::WIDTH - AtlasCard::PADDING);

    int shown = 0;
    std::string key;
    card.addEventListener(
        AtlasCard::COUNTRY_SHOWN,
        [&](engine::Event& e) {
            ++shown;
            // When the data is not a string, key keeps its old value and the comparison with the
            // country in the loop fails.
            if (const auto* k = e.dataAs<std::string>()) key = *k;
        },
        testOwner());
    // An ordinary country, a territory without pictures and a long name, which leaves the least
    // room beside the slot.
    for (const char* country : {"france", "greenland", "central_african_republic"}) {
        atlas.showCountry(country);
        settle(atlas);
        EXPECT_EQ(card.nameKey(), country);
        EXPECT_EQ(key, country);
        EXPECT_EQ(card.speaker(), speaker.get());
        EXPECT_NE(host->findVisibleObject("speakButton"), nullptr);
        centred();
        // The name keeps clear of the slot.
        auto* nameField = host->findVisibleObject("atlasCardName");
        ASSERT_NE(nameField, nullptr);
        const engine::Rectangle name = nameField->getBounds(&card);
        EXPECT_LE(name.right(), slot.x);
    }
    // One event per country asked for, with none extra from loading pictures or from setting the
    // speaker.
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(host->state()["atlas"]["card"]["speaker"], true);
    // A null pointer empties the slot. The quad must leave the display tree even though the test
    // still owns it.
    card.setSpeakerSlot(nullptr);
    EXPECT_EQ(host->findAnyObject("speakButton"), nullptr);
}

}  // namespace
