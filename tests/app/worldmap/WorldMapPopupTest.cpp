// A level's popup on the campaign map: what it says, where its pieces stand, how it opens and closes,
// and its Play.
#include "WorldMapFixture.h"

#include "app/display/WorldMapPopupStars.h"
#include "app/screens/screen_worldmap/ScreenWorldMapPlayButton.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/text/TextField.h"

#include <cmath>
#include "framework/utils/StageDescription.h"
#include "app/support/TestOwner.h"

using app::Game;
using app::ScreenWorldMap;
using app::ScreenWorldMapPopupLevel;

namespace {

// Opens level popups on the campaign map and checks their text, layout, timing and buttons. The
// text is tested on bare JSON records, while the other tests boot with a progress record, go to
// the map and tap a level button. The popup exists from that tap until its slide out has ended, so
// its pieces may be read only in between. Timing checks add up the steps since the tap, and layout
// checks measure the pieces in the popup's own coordinates, whose origin is its centre.
class WorldMapPopupTest : public WorldMapFixture {
protected:
    // Dereferences the map's pointer, which is null when no popup is up, so a level must have been
    // opened first.
    ScreenWorldMapPopupLevel& popup() { return *map().popup(); }
    /// Opens a level's popup and lets it slide in and fill.
    void open(int level) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(host->tapObject("levelButton" + std::to_string(level)));
        // The extra 2 lets the title and the body finish fading in, so that their alpha can be
        // compared with 1.
        host->advanceTime(ScreenWorldMap::POPUP_SLIDE_DURATION + 2);
    }
    static engine::Rectangle in(engine::DisplayObject& o, engine::DisplayObject& space) {
        return o.getBounds(&space);
    }
};

// bodyText is static and takes only a record, so reaching the title is enough and no map is
// needed.
TEST_F(WorldMapPopupTest, TheBodySaysWhereHowManyAndHowLong) {
    bootWith(nullptr);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
    // Drag counts rounds and the other kinds count questions. Regions that all agree give their
    // name, while mixed or unreadable ones give World. The duration is in milliseconds: 90000 is
    // 90 seconds, shown as 1' 30'', and 45000 has no minute part. A count of the wrong type reads
    // as 0.
    const struct {
        const char* record;
        const char* text;
    } cases[] = {
        {R"({"gameplay":"Drag","nbQuestions":3,"regions":[{"name":"world"},{"name":"world"},{"name":"world"}]})",
         "World\n\n3 Rounds"},
        {R"({"gameplay":"Quizz","nbQuestions":10,"regions":[{"name":"europe"}]})", "Europe\n\n10 Questions"},
        {R"({"gameplay":"Drag","nbQuestions":3,"regions":[{"name":"asia"},{"name":"asia"},{"name":"asia"}]})",
         "Asia\n\n3 Rounds"},
        {R"({"gameplay":"Drag","nbQuestions":3,"regions":[{"name":"north_america"},{"name":"south_america"}]})",
         "World\n\n3 Rounds"},
        {R"({"gameplay":"Precision","nbQuestions":10,"regions":[{"name":"africa"}],"duration":90000})",
         "Africa\n\n10 Questions\n 1' 30''"},
        {R"({"gameplay":"Quizz","nbQuestions":10,"regions":[{"name":"south_america"}],"duration":45000})",
         "South America\n\n10 Questions\n 45''"},
        // Damaged records still read as something.
        {R"({"gameplay":"Quizz"})", "World\n\n0 Questions"},
        {R"({"gameplay":"Drag","nbQuestions":"3","regions":"europe"})", "World\n\n0 Rounds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenWorldMapPopupLevel::bodyText(nlohmann::json::parse(c.record)), c.text) << c.record;
}

TEST_F(WorldMapPopupTest, ThePiecesOfAPopupStandWhereTheyShould) {
    bootWith(progress(4, 4, 1, {2, 3, 1, 1}), 1136, 640);
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    const float W = static_cast<float>(::framework::StageDescription::current().width);
    struct Case {
        int level;
        int stars;
        float badgeRight;  // margin between the badge and the background's right edge
    };
    // The stars follow the record {2, 3, 1, 1}: level 1 has 3, level 4 has not been played and has
    // 0, level 0 has 2. A negative badgeRight means that the level has no badge.
    for (const Case c : {Case{1, 3, 22}, Case{4, 0, 24}, Case{0, 2, -1}}) {
        SCOPED_TRACE("level " + std::to_string(c.level + 1));
        open(c.level);
        auto& p = popup();
        // The centre is halved as an integer, so a stage 1363 wide puts the popup at 681 and not
        // at 681.5.
        EXPECT_EQ(p.x(), static_cast<float>(static_cast<int>(W) >> 1));
        EXPECT_EQ(p.y(), 384);
        const auto bg = in(*p.background(), p);
        EXPECT_EQ(bg.x, -bg.width / 2);
        EXPECT_EQ(bg.y, -bg.height / 2);
        EXPECT_EQ(p.stars()->x(), 0);
        EXPECT_EQ(p.stars()->y(), -230);
        EXPECT_FLOAT_EQ(p.stars()->ratio(),
                        app::WorldMapPopupStars::STEP_RATIOS[static_cast<std::size_t>(c.stars)]);
        ASSERT_NE(p.picture(), nullptr);
        const auto pic = in(*p.picture(), p);
        EXPECT_NEAR(pic.x + pic.width / 2, -200, 1);
        EXPECT_NEAR(pic.y + pic.height / 2, -5, 1);
        if (c.badgeRight < 0) {
            EXPECT_EQ(p.badge(), nullptr);
        } else {
            ASSERT_NE(p.badge(), nullptr);
            const auto badge = in(*p.badge(), p);
            // The background is centred on the origin, so its right edge is at half its width and
            // the badge ends badgeRight short of it.
            EXPECT_FLOAT_EQ(badge.x + badge.width, bg.width / 2 - c.badgeRight);
            EXPECT_FLOAT_EQ(badge.y + badge.height, bg.height / 2 - 18);
        }
        EXPECT_EQ(p.title()->text(), "Level " + std::to_string(c.level + 1));
        EXPECT_FLOAT_EQ(p.title()->x(), 100 - bg.width / 2);
        EXPECT_EQ(p.title()->y(), -210);
        EXPECT_FLOAT_EQ(p.title()->alpha(), 1);
        EXPECT_FLOAT_EQ(p.body()->x(), 100 - bg.width / 2);
        EXPECT_EQ(p.body()->y(), -130);
        const auto close = in(*p.closeButton(), p);
        // The close button is centred 25 in from the right edge and 10 below the top edge.
        EXPECT_NEAR(close.x + close.width / 2, bg.width / 2 - 25, 1);
        EXPECT_NEAR(close.y + close.height / 2, -bg.height / 2 + 10, 1);
        auto* play = p.playButton();
        EXPECT_EQ(play->x(), 0);
        EXPECT_EQ(play->y(), 210);
        const double t = framework::GameClock::get().elapsedTime();
        // The scale swings between 0.95 and 1.05. The clock is read with no frame in between, so
        // both sides use the same time.
        EXPECT_NEAR(play->scaleX(), 1 + std::sin(2 * t) * 0.05, 1e-3) << "Play breathes with the game clock";
        ASSERT_TRUE(host->tapObject("popupCloseButton"));
        // Lets the popup go and the level buttons come back before the next pass taps one of them.
        host->advanceTime(1);
    }
}

TEST_F(WorldMapPopupTest, OpeningHidesTheLevelsAndDimsTheMapAndClosingBringsThemBack) {
    bootWith(progress(1, 1, 0, {3}));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    ASSERT_TRUE(host->tapObject("levelButton1"));
    EXPECT_TRUE(playing("clic"));
    EXPECT_FALSE(map().touchable()) << "while the popup slides in";
    EXPECT_FALSE(map().dragging());
    EXPECT_EQ(mapState()["popupLevel"], 1);
    auto* dim = dynamic_cast<engine::Quad*>(host->findVisibleObject("worldMapDim"));
    ASSERT_NE(dim, nullptr);
    // As a child of the map layer the dimming moves with the map, and at 4096 it is as wide as all
    // the tiles together.
    EXPECT_EQ(dim->parent(), map().mapLayer());
    EXPECT_EQ(dim->width(), 4096);
    // The popup comes in from above, so its y is still negative just after the tap.
    EXPECT_LT(popup().y(), 0);
    host->advanceTime(ScreenWorldMap::POPUP_SLIDE_DURATION + 0.05);
    EXPECT_TRUE(map().touchable());
    EXPECT_FLOAT_EQ(dim->alpha(), ScreenWorldMap::DIM_ALPHA);
    // The buttons are shrunk to nothing, which also leaves no area to touch under the popup.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(button(i).scaleX(), 0) << "button " << i;
    EXPECT_EQ(popup().title()->alpha(), 0);
    // Now 0.5 after the slide. The title has faded for 0.4 and the body for 0.3, which over a fade
    // of 0.5 gives 0.8 and 0.6.
    host->advanceTime(0.45);
    EXPECT_NEAR(popup().title()->alpha(), 0.8f, 0.05f) << "the title fades in after 0.1 s";
    EXPECT_NEAR(popup().body()->alpha(), 0.6f, 0.05f) << "the body after 0.2 s";

    // Another level cannot open under it.
    host->tap(30, 700);
    EXPECT_EQ(mapState()["popupLevel"], 1);

    ASSERT_TRUE(host->tapObject("popupCloseButton"));
    EXPECT_TRUE(playing("clic"));
    // The state drops the popup at the tap, while the object lives on until it has slid out.
    EXPECT_EQ(mapState()["popupLevel"], nullptr);
    EXPECT_TRUE(map().dragging());
    EXPECT_FALSE(map().touchable());
    host->advanceTime(ScreenWorldMap::POPUP_SLIDE_DURATION + 0.05);
    EXPECT_EQ(map().popup(), nullptr);
    // Searches hidden objects too, so the dimming must be removed and not just invisible.
    EXPECT_EQ(host->findAnyObject("worldMapDim"), nullptr);
    EXPECT_TRUE(map().touchable());
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(button(i).scaleX(), 1) << "button " << i;
    // And it opens again.
    ASSERT_TRUE(host->tapObject("levelButton0"));
    EXPECT_EQ(mapState()["popupLevel"], 0);
}

TEST_F(WorldMapPopupTest, PlayFadesToBlackThenAsksForTheLevel) {
    bootWith(progress(2, 3, 1, {3, 2}));
    ASSERT_TRUE(toWorldMap());
    host->advanceTime(2);
    std::vector<int> chosen;
    // Records each request with its zero-based level index, so the test can tell when it came and
    // how often.
    game().addEventListener(Game::CHOOSE_LEVEL, [&](engine::Event& e) {
        if (auto* d = e.dataAs<app::ChooseLevelData>()) chosen.push_back(d->levelIndex);
    }, testOwner());
    open(1);
    ASSERT_TRUE(host->tapObject("popupPlayButton"));
    EXPECT_TRUE(playing("clic"));
    EXPECT_FALSE(map().dragging());
    // Close no longer answers: Play was the choice.
    ASSERT_TRUE(host->tapObject("popupCloseButton"));
    host->advanceTime(ScreenWorldMap::FADE_DURATION / 2);
    // Half-way through the fade nothing has been asked for yet; the request waits until the screen
    // is black.
    EXPECT_TRUE(chosen.empty());
    ASSERT_NE(host->findVisibleObject("worldMapFade"), nullptr);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
    // Exactly one request, although Close was tapped after Play. The current level was 2 at boot,
    // so reading 1 below shows that the choice took effect.
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(levels().currentLevel(), 1);
}

}  // namespace
